"""Crash reporting end to end: the test build's installer crashes on
purpose ("--test-crash=main" after the configuration is read, "worker" as
the installer's worker thread starts), writes a minidump with its
annotations and uploads it to the loopback crash service."""
import re
import uuid

import pytest

from conftest import PAGE_FAULT_CODE, parse_log

GUID_TEXT = re.compile(r"^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$")
# A trap (ud2), on a processor and under qemu alike.
ILLEGAL_INSTRUCTION = 0xC000001D
TAG_PARAMS = {"stat": "1", "def": "1"}


def run_crash(wine, installer, where, *switches):
    result = wine.run_program(installer, *switches, f"--test-crash={where}",
                              timeout=180)
    result.log = parse_log(wine.log_text())
    result.dumps = sorted(path.name for path in wine.temp.glob("*.dmp"))
    return result


def uid_of(wine):
    path = wine.drive_c / "users" / wine.temp.parent.name / "AppData" / "Roaming" / "Zelmar" / "ui"
    return path.read_text().strip("{}") if path.exists() else None


@pytest.mark.parametrize("where,switches", [("main", ["--silent"]), ("worker", [])],
                         ids=["main thread, silent", "worker thread, window"])
def test_crash_uploads_one_report(wine, installer, crash_service, where, switches):
    result = run_crash(wine, installer, where, *switches)

    assert result.exit_code & 0xFFFFFFFF == PAGE_FAULT_CODE
    reports = crash_service.snapshot()
    assert len(reports) == 1, reports
    report = reports[0]
    assert report["errors"] == []
    assert report["query"] == [("product", "Zelmar"), ("version", "22.9.3.891")]
    assert report["headers"]["Transfer-Encoding"] == "chunked"
    assert report["headers"]["Content-Encoding"] == "gzip"
    assert report["headers"]["User-Agent"].startswith("Crashpad/0.8.0 WinHTTP")
    assert report["chunk_sizes"][-1] == 0 and all(0 < size <= 32768
                                                  for size in report["chunk_sizes"][:-1])
    assert re.fullmatch(r"---MultipartBoundary-[0-9A-Za-z]{32}---", report["boundary"])

    fields = report["fields"]
    assert fields["uid"] == uid_of(wine)
    assert GUID_TEXT.match(fields["report_id"]) and GUID_TEXT.match(fields["uid"])
    for key, value in {"ver": "22.9.3.891", "plat": "Win32", "prod": "Zelmar",
                       "gzip_enabled": "true", "ptype": "installer", "brand_id": "zelmar",
                       "default_language": "en"}.items():
        assert fields[key] == value, key
    assert fields["brand_name"]
    assert "guid" not in fields
    assert set(report["files"]) == {"upload_file_minidump"}
    attachment = report["files"]["upload_file_minidump"]
    assert attachment["file_name"] == fields["uid"] + ".dmp"
    assert attachment["content_type"] == "application/octet-stream"

    dump = report["minidump"]
    assert dump["annotations"] == fields
    assert str(uuid.UUID(bytes_le=dump["report_id"])).upper() == fields["report_id"]
    assert str(uuid.UUID(bytes_le=dump["client_id"])).upper() == fields["uid"]
    # Sent: the local dump, named after the report id, is gone.
    assert result.dumps == []


def test_distribution_parameters_become_annotations(wine, tagged_installer, crash_service):
    installer = tagged_installer("stat=1&def=1&lang=tr&guid=ab cd")
    run_crash(wine, installer, "main", "--silent")

    (report,) = crash_service.snapshot()
    assert report["errors"] == []
    fields = report["fields"]
    assert {key: fields[key] for key in ("stat", "def", "lang", "guid")} == {
        "stat": "1", "def": "1", "lang": "tr", "guid": "ab cd"}
    assert fields["default_language"] == "tr"
    assert report["query"][-1] == ("guid", "ab cd")
    assert report["minidump"]["annotations"] == fields


def test_a_terminate_is_reported_as_a_crash(wine, installer, crash_service):
    """The standard library's terminate ends in a trap that the crash
    reporter sees, not in a silent exit with 3 and no report."""
    result = run_crash(wine, installer, "main", "--silent", "--test-crash-by=terminate")

    assert result.exit_code & 0xFFFFFFFF == ILLEGAL_INSTRUCTION
    (report,) = crash_service.snapshot()
    assert report["errors"] == [] and set(report["files"]) == {"upload_file_minidump"}
    assert report["fields"]["ptype"] == "installer"
    assert result.dumps == []


# A service that never answers, trickles or floods must not keep a crashed
# installer alive: the upload has one deadline (shortened here through the
# test build's switch), then the process ends with the crash's code and the
# dump stays. The services go on for 120 s, well past the run's time limit.
@pytest.mark.parametrize("mode,expected", [
    ("500", "HTTP status 500"),
    ("hang", "Upload deadline of 4000 ms passed"),
    ("trickle", "Upload deadline of 4000 ms passed"),
    ("huge", "Response body longer than 65536 bytes"),
])
def test_failed_upload_keeps_the_dump(wine, installer, crash_service, mode, expected):
    crash_service.mode = mode
    result = wine.run_program(installer, "--silent", "--test-crash=main",
                              "--test-crash-upload-deadline-ms=4000", timeout=60)
    log = parse_log(wine.log_text())

    assert result.exit_code & 0xFFFFFFFF == PAGE_FAULT_CODE
    messages = [message for _, severity, message, _ in log if severity == "ERROR"]
    assert any(message.startswith(expected) for message in messages), messages
    (report,) = crash_service.snapshot()
    dumps = sorted(path.name for path in wine.temp.glob("*.dmp"))
    assert dumps == [report["fields"]["report_id"] + ".dmp"]


def test_tag_values_do_not_replace_the_reports_own(wine, tagged_installer, crash_service):
    installer = tagged_installer("uid=forged&report_id=forged&ver=0.0&prod=Other"
                                 "&gzip_enabled=false&ptype=forged&stat=1")
    run_crash(wine, installer, "main", "--silent")

    (report,) = crash_service.snapshot()
    fields = report["fields"]
    assert fields["uid"] == uid_of(wine)
    assert GUID_TEXT.match(fields["report_id"])
    assert {key: fields[key] for key in ("ver", "prod", "gzip_enabled", "ptype", "stat")} == {
        "ver": "22.9.3.891", "prod": "Zelmar", "gzip_enabled": "true", "ptype": "installer",
        "stat": "1"}
    assert report["query"] == [("product", "Zelmar"), ("version", "22.9.3.891")]


def test_a_long_guid_is_cut_and_the_report_still_arrives(wine, tagged_installer, crash_service):
    installer = tagged_installer("guid=" + "\u00e9" * 300)
    run_crash(wine, installer, "main", "--silent")

    (report,) = crash_service.snapshot()
    assert report["errors"] == []
    # The service reads form fields as Latin-1.
    assert report["fields"]["guid"].encode("latin-1") == ("\u00e9" * 300).encode()
    # Six characters ("%C3%A9") per letter, whole letters only, at most 256.
    assert dict(report["query"])["guid"] == "\u00e9" * (256 // 6)


def test_a_crash_in_the_interface_check_sends_nothing(wine, installer, crash_service):
    result = wine.run_program(installer, "--check-the-interface", "--test-crash=check",
                              timeout=60)

    assert result.exit_code & 0xFFFFFFFF == PAGE_FAULT_CODE
    assert crash_service.snapshot() == []
    assert list(wine.temp.glob("*.dmp")) == []
