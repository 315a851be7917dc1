"""scripts/wine_run.sh, CTest's runner for Windows programs, ends when the
program ends, even when a process the program started lives on with the
program's Unix standard error (as Wine's desktop process does)."""
import subprocess

from conftest import ROOT, TIME_SCALE, _prefix_processes


def test_runner_returns_while_a_child_holds_the_programs_output(wine):
    start = wine.drive_c / "windows" / "system32" / "start.exe"
    env = {**wine.env, "LITE_WINEPREFIX": str(wine.prefix)}
    # start.exe ends at once; the notepad it starts stays until the test's
    # clean-up ends it, holding what start.exe had as standard error.
    runner = subprocess.run([str(ROOT / "scripts" / "wine_run.sh"), str(start), "notepad.exe"],
                            env=env, stdin=subprocess.DEVNULL, capture_output=True, text=True,
                            timeout=120 * TIME_SCALE)
    assert runner.returncode == 0, runner.stdout + runner.stderr
    children = [command for command in _prefix_processes(wine.prefix).values()
                if "notepad" in command.lower()]
    assert children, "notepad did not start, so the runner was not put to the test"
