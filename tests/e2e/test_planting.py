"""DLL planting: the installer runs from a download folder that others can
write to. A DLL put beside it under the name of any DLL it imports,
delay-imports or loads must never be loaded, in any of its processes.

The planted file (tests/fixtures/planted_dll) leaves a marker named after
itself when a process loads it. Wine loads its own built-in DLLs unless told
to prefer native ones, so every run here names the planted DLLs in
WINEDLLOVERRIDES, as a Windows loader would consider them, except two kinds
that Wine cannot show:
- the static imports, all KnownDLLs: Windows maps those from its KnownDLLs
  section whatever lies beside the program; Wine has no such protection and
  would load the planted file;
- DLLs that Wine's own system DLLs import or load at start: its gdi32
  imports version.dll, its shell32 shlwapi.dll and its user32 loads
  imm32.dll, all before the installer's first instruction (Windows' gdi32
  imports no version.dll, and shlwapi and imm32 are KnownDLLs there)."""
import shutil
import struct

import pytest

from conftest import PAGE_FAULT_CODE, WindowRun, parse_log

IMPORT_DIRECTORY, DELAY_IMPORT_DIRECTORY = 1, 13
# Loaded by name at run time rather than imported.
LOADED_BY_NAME = ("dbghelp.dll", "cabinet.dll")
KNOWN_DLLS = {"kernel32.dll", "user32.dll", "gdi32.dll", "advapi32.dll", "ole32.dll",
              "oleaut32.dll", "shell32.dll", "msvcrt.dll"}
IMPORTED_BY_WINE_ITSELF = {"version.dll", "shlwapi.dll", "imm32.dll"}
ADMIN = {"LITE_TEST_USER": "admin"}


class PeImage:
    def __init__(self, data):
        self.data = data
        pe = struct.unpack_from("<I", data, 0x3C)[0]
        count, optional_size = struct.unpack_from("<H", data, pe + 6)[0], \
            struct.unpack_from("<H", data, pe + 20)[0]
        optional = pe + 24
        magic = struct.unpack_from("<H", data, optional)[0]
        if magic == 0x10B:
            self.image_base = struct.unpack_from("<I", data, optional + 28)[0]
            self.directories = optional + 96
        else:
            self.image_base = struct.unpack_from("<Q", data, optional + 24)[0]
            self.directories = optional + 112
        table = optional + optional_size
        self.sections = [struct.unpack_from("<IIII", data, table + 40 * i + 8)
                         for i in range(count)]

    def directory(self, index):
        return struct.unpack_from("<II", self.data, self.directories + 8 * index)

    def offset(self, rva):
        for size, address, raw_size, raw_offset in self.sections:
            if address <= rva < address + max(size, raw_size):
                return raw_offset + rva - address
        raise ValueError(f"RVA {rva:#x} lies in no section")

    def string(self, rva):
        start = self.offset(rva)
        return self.data[start:self.data.index(b"\0", start)].decode("ascii")

    def dll_names(self, index, entry_size, name_field):
        rva, size = self.directory(index)
        names = []
        if not rva:
            return names
        position = self.offset(rva)
        while True:
            entry = self.data[position:position + entry_size]
            if not any(entry):
                return names
            attributes = struct.unpack_from("<I", entry, 0)[0]
            name = struct.unpack_from("<I", entry, name_field)[0]
            if index == DELAY_IMPORT_DIRECTORY and not attributes & 1:
                name -= self.image_base  # an old-style table holds addresses
            names.append(self.string(name).lower())
            position += entry_size

    def imports(self):
        return self.dll_names(IMPORT_DIRECTORY, 20, 12)

    def delay_imports(self):
        return self.dll_names(DELAY_IMPORT_DIRECTORY, 32, 4)

    def null_delay_slots(self):
        """Delay-import address slots that hold no stub to start from: a
        call through one jumps to address 0."""
        rva, _ = self.directory(DELAY_IMPORT_DIRECTORY)
        position, nulls = self.offset(rva), []
        while any(self.data[position:position + 32]):
            name_rva, _, iat, names = struct.unpack_from("<IIII", self.data, position + 4)
            for index in range(1 << 16):
                if not struct.unpack_from("<I", self.data, self.offset(names) + 4 * index)[0]:
                    break
                if not struct.unpack_from("<I", self.data, self.offset(iat) + 4 * index)[0]:
                    nulls.append((self.string(name_rva), index))
            position += 32
        return nulls


def planted_names(installer):
    image = PeImage(installer.read_bytes())
    return sorted(set(image.imports()) | set(image.delay_imports()) | set(LOADED_BY_NAME))


class PlantedFolder:
    """A fresh folder holding |program| and, once planted, the fixture DLL
    under each of |names|; markers go to a folder of their own."""

    def __init__(self, wine, root, program, names, fixture, not_overridden=()):
        self.folder = root / "Downloads"
        self.markers = root / "markers"
        self.folder.mkdir()
        self.markers.mkdir()
        self.program = self.folder / program.name
        shutil.copyfile(program, self.program)
        self.names = names
        self.fixture = fixture
        overrides = ",".join(name[:-4] for name in names if name not in
                             KNOWN_DLLS | IMPORTED_BY_WINE_ITSELF | set(not_overridden))
        self.env = {"LITE_PLANT_MARKERS": wine.windows_path(self.markers),
                    "WINEDLLOVERRIDES": f"{wine.env['WINEDLLOVERRIDES']};{overrides}=n,b"}

    def plant(self):
        for name in self.names:
            shutil.copyfile(self.fixture, self.folder / name)

    def loaded(self):
        return sorted(path.name.lower() for path in self.markers.iterdir())


@pytest.fixture
def planted(wine, tmp_path, fixtures_dir, installer, no_crash_debugger):
    def make(program=installer, names=None, not_overridden=()):
        return PlantedFolder(wine, tmp_path, program, names or planted_names(installer),
                             fixtures_dir / "planted_dll.dll", not_overridden)
    return make


def test_the_installer_names_its_dlls_in_its_import_tables(installer):
    image = PeImage(installer.read_bytes())
    static, delayed = set(image.imports()), set(image.delay_imports())
    # Only DLLs every supported Windows lists as KnownDLLs stay static.
    assert static <= KNOWN_DLLS, static
    assert {"version.dll", "winhttp.dll", "wininet.dll", "wintrust.dll", "gdiplus.dll",
            "comctl32.dll"} <= delayed, delayed
    assert not static & delayed
    assert image.null_delay_slots() == []


def test_a_planted_dll_is_loaded_by_a_program_that_imports_it_statically(
        wine, planted, fixtures_dir):
    # Without this the test below could pass because the fixture never loads.
    folder = planted(fixtures_dir / "static_importer.exe", ["version.dll"])
    folder.env["WINEDLLOVERRIDES"] += ";version=n,b"
    folder.plant()
    wine.run_program(folder.program, env=folder.env, timeout=60)
    assert folder.loaded() == ["version.dll.loaded"]


def run_silent(wine, folder, *args):
    return wine.run_program(folder.program, "--silent", *args, env=folder.env,
                            timeout=180).exit_code


def run_check(wine, folder):
    return wine.run_program(folder.program, "--check-the-interface", env=folder.env,
                            timeout=60).exit_code


def run_window(wine, folder, *args, env=None):
    run = WindowRun(wine, folder.program, *args, env={**folder.env, **(env or {})})
    try:
        run.dump()
        run.click(1)
        return run.wait(timeout=180)
    finally:
        if run.process.poll() is None:
            run.process.kill()
            run.process.wait()


def run_elevated(wine, folder):
    # Mode 1 restarts elevated at once; the copy runs the setup.
    code = run_window(wine, folder, "--distr-info-params=uac=1", env=ADMIN)
    copies = [pid for pid, _, message, _ in parse_log(wine.log_text())
              if message == "Start installer as admin"]
    assert copies, "no elevated copy ran"
    return code


SCENARIOS = {
    "silent installation": run_silent,
    "interface check": run_check,
    "window installation": run_window,
    "elevated restart, mode 1": run_elevated,
}


@pytest.mark.parametrize("scenario", list(SCENARIOS))
def test_no_planted_dll_is_loaded(wine, planted, installable_setup, scenario):
    run = SCENARIOS[scenario]
    folder = planted()
    installable_setup.state.reset()
    expected = run(wine, folder)
    assert folder.loaded() == []
    wine.reset()
    installable_setup.state.reset()

    folder.plant()
    assert run(wine, folder) == expected
    assert folder.loaded() == []


def test_no_planted_dll_is_loaded_when_the_installer_crashes(wine, planted, crash_service):
    # Wine's winhttp delay-loads crypt32 through its loader's default path,
    # which ignores the default DLL directories the installer set; Windows'
    # loader honours them there too.
    folder = planted(not_overridden=["crypt32.dll"])
    folder.plant()
    code = wine.run_program(folder.program, "--silent", "--test-crash=main", env=folder.env,
                            timeout=180).exit_code
    assert code & 0xFFFFFFFF == PAGE_FAULT_CODE
    # The report went out: dbghelp and winhttp were loaded, from System32.
    assert len(crash_service.snapshot()) == 1
    assert folder.loaded() == []
