"""The setup archive download (sources, attempts, resume, stop) through
real WinINet under Wine against the loopback CDN.

Runs tests/fixtures/module_download_probe.exe, which prints the result,
each attempt and the log records as key=value lines; the pause between
attempts is reported, not waited. It runs in the probes' Wine prefix.
"""
import os
import random
import threading

import pytest

from conftest import BUILD, Wine, run_wine_probe

from services.server import make_server

PROBE = BUILD / "tests" / "fixtures" / "module_download_probe.exe"
SUFFIX = "?from_installer=true"
PAUSE = "15000"


@pytest.fixture(scope="module")
def cdn():
    server = make_server("127.0.0.1", 0)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    server.origin = f"http://127.0.0.1:{server.server_address[1]}"
    yield server
    server.shutdown()
    server.server_close()


@pytest.fixture(scope="module", autouse=True)
def probe_built():
    assert PROBE.exists(), "build the module_download_probe target first"


class Attempt:
    def __init__(self, value):
        number, self.url, success, self.stage, size, total, self.redirect = value.split("|")
        self.number, self.success = int(number), success == "1"
        self.size, self.total = int(size), int(total)


class ProbeResult:
    def __init__(self, stdout):
        self.values, self.attempts, self.pauses, self.logs = {}, [], [], []
        for line in stdout.splitlines():
            key, _, value = line.partition("=")
            if key == "attempt":
                self.attempts.append(Attempt(value))
            elif key == "pause":
                self.pauses.append(value)
            elif key == "log":
                self.logs.append(tuple(value.split("|", 2)))
            elif key in ("result", "downloaded"):
                self.values[key] = value

    def messages(self, function):
        return [message for _, name, message in self.logs if name == function]


def run_probe(target, *args):
    stdout = run_wine_probe(PROBE, Wine.windows_path(target), *args, timeout=300)
    result = ProbeResult(stdout)
    assert "result" in result.values, stdout
    return result


def faulty(cdn, name, faults):
    # The installer appends "?from_installer=true" to the source as it is;
    # the trailing "&" keeps that out of the last fault's value.
    return f"{cdn.origin}/cdn/{name}?{faults}&"


def requests_for(cdn, name):
    return [r for r in cdn.state.snapshot() if r["path"].startswith(f"/cdn/{name}")]


def serve(cdn, name, size=120_000):
    data = os.urandom(size)
    cdn.cdn.put(name, data)
    return data


SOURCE_SWITCHES = {"64": "--setup-url64", "versioned": "--versioned-url", "setup": "--setup-url"}


@pytest.mark.parametrize("sources, per_source", [
    (["setup"], 6),
    (["versioned", "setup"], 3),
    # The 64-bit source comes first, then the versioned one, then the plain one.
    (["64", "versioned", "setup"], 3),
])
def test_failing_sources_are_each_tried_in_turn(cdn, tmp_path, sources, per_source):
    names = {kind: f"missing-{len(sources)}-{kind}.arc" for kind in sources}
    args = [f"{SOURCE_SWITCHES[kind]}={cdn.origin}/cdn/{names[kind]}" for kind in sources]
    if "64" in sources:
        args += ["--", "--download-x64"]
    cdn.state.reset()
    result = run_probe(tmp_path / "setup.arc", *args)

    total = per_source * len(sources)
    order = ["64", "versioned", "setup"]
    urls = [f"{cdn.origin}/cdn/{names[kind]}{SUFFIX}" for kind in order if kind in sources]
    assert result.values == {"result": "2", "downloaded": "0"}
    assert [a.url for a in result.attempts] == [u for u in urls for _ in range(per_source)]
    assert [a.number for a in result.attempts] == list(range(1, total + 1))
    assert all(not a.success and a.stage.startswith("final_query_info-404-")
               for a in result.attempts)
    assert result.pauses == [PAUSE] * (total - 1)
    messages = result.messages("DownloadModule")
    start = messages.index("Selected download urls:")
    assert messages[start + 1:start + 1 + len(urls)] == urls
    assert any(m.startswith(f"Max download attempts failed ({total})") for m in messages)
    requests = cdn.state.snapshot()
    assert [r["path"] for r in requests] == [u[len(cdn.origin):] for u in urls
                                             for _ in range(per_source)]
    assert not any("Range" in r["headers"] for r in requests)
    assert (tmp_path / "setup.arc").read_bytes() == b""


@pytest.mark.parametrize("failures, succeeds_at", [
    (2, 3),
    (5, 6),
    # The sixth failure is the last attempt.
    (6, None),
])
def test_a_source_that_recovers(cdn, tmp_path, failures, succeeds_at):
    name = f"recovers-{failures}.arc"
    data = serve(cdn, name)
    target = tmp_path / "setup.arc"
    result = run_probe(target, f"--setup-url={faulty(cdn, name, f'status=503&first={failures}')}")

    attempts = succeeds_at or 6
    assert [a.success for a in result.attempts] == [False] * failures + [True] * (attempts - failures)
    assert all(a.stage.startswith("final_query_info-503-") for a in result.attempts[:failures])
    assert len(requests_for(cdn, name)) == attempts
    assert result.pauses == [PAUSE] * min(failures, 5)
    if succeeds_at:
        assert result.values == {"result": "0", "downloaded": "1"}
        assert result.attempts[-1].size == result.attempts[-1].total == len(data)
        assert target.read_bytes() == data
    else:
        assert result.values == {"result": "2", "downloaded": "0"}
        assert target.read_bytes() == b""


def test_the_second_source_starts_from_an_empty_file(cdn, tmp_path):
    # The first source's kept bytes would resume on that source, but must
    # not end up in front of the second source's content.
    first, second = "first-cut.arc", "second-ok.arc"
    serve(cdn, first)
    data = serve(cdn, second, 90_000)
    target = tmp_path / "setup.arc"
    result = run_probe(target, f"--versioned-url={faulty(cdn, first, 'cut=70000')}",
                       f"--setup-url={cdn.origin}/cdn/{second}")
    assert [a.success for a in result.attempts] == [False, False, False, True]
    assert result.attempts[0].size == 70000  # kept for a resume on the same source
    assert result.attempts[3].size == len(data)
    assert target.read_bytes() == data


@pytest.mark.parametrize("cut, stages", [
    # Half arrived: kept, and the resume fails on Wine's stubbed seek,
    # which empties the file; the third attempt starts over.
    (60_000, ["content_length_mismatch-60000", "internet_set_file_pointer-12016", ""]),
    # Under a tenth: thrown away, the next attempt starts over at once.
    (6_000, ["content_length_mismatch-6000", ""]),
])
def test_resume_after_a_cut(cdn, tmp_path, cut, stages):
    name = f"resume-{cut}.arc"
    data = serve(cdn, name)
    target = tmp_path / "setup.arc"
    cdn.state.reset()
    result = run_probe(target, f"--setup-url={faulty(cdn, name, f'cut={cut}&first=1')}")

    assert result.values == {"result": "0", "downloaded": "1"}
    assert [a.stage for a in result.attempts] == stages
    kept = [a.size for a in result.attempts[:-1]]
    assert kept == ([cut, 0] if len(stages) == 3 else [0])
    assert target.read_bytes() == data
    requests = requests_for(cdn, name)
    # The failed resume still sent its request before seeking.
    assert len(requests) == len(stages)
    assert all(r["path"].endswith(SUFFIX) for r in requests)
    # What Wine sends on the resume: recorded here so that a change shows.
    ranges = [r["headers"].get("Range") for r in requests]
    assert ranges == [None] * len(requests), ranges


@pytest.mark.parametrize("sources, stop_after, planned", [
    (1, 1, 6),
    (2, 1, 6),
    (2, 4, 6),
])
def test_stop_event_ends_the_loop_at_once(cdn, tmp_path, sources, stop_after, planned):
    urls = [f"--setup-url={cdn.origin}/cdn/stop-a.arc",
            f"--versioned-url={cdn.origin}/cdn/stop-b.arc"][:sources]
    cdn.state.reset()
    result = run_probe(tmp_path / "setup.arc", *urls, f"--stop-after-attempts={stop_after}")
    assert result.values == {"result": "2", "downloaded": "0"}
    assert len(result.attempts) == stop_after
    assert len(cdn.state.snapshot()) == stop_after
    # The pause after the stopping attempt is asked for and ends at once.
    assert result.pauses == [PAUSE] * stop_after
    assert any(m.startswith(f"Max download attempts failed ({planned})")
               for m in result.messages("DownloadModule"))


# A fixed seed keeps the case and its test id the same on every run.
RANDOM_CUT = random.Random(20261210).randrange(1, 120_000)


@pytest.mark.parametrize("faults", [
    "length_delta=1",
    "length_delta=50000",
    f"cut={RANDOM_CUT}",
    "cut=0",
    pytest.param("no_length=1&cut=70000", marks=pytest.mark.xfail(
        strict=True, reason="without Content-Length a connection closed early is "
        "indistinguishable from the end of the body: the download reports success "
        "with a truncated file")),
    pytest.param("garbage=1", marks=pytest.mark.xfail(
        strict=True, reason="Wine's WinINet takes a reply without a status line for a "
        "status-less 200 answer and hands over what follows as the body: the first "
        "attempt reports success with a 2-byte file (the blank line)")),
])
def test_hostile_server_never_yields_a_wrong_file(cdn, tmp_path, faults):
    name = "hostile.arc"
    data = serve(cdn, name)
    target = tmp_path / "setup.arc"
    result = run_probe(target, f"--setup-url={faulty(cdn, name, faults)}")
    content = target.read_bytes()
    assert result.values["result"] in ("0", "2")
    if result.values["result"] == "0":
        assert content == data, (faults, len(content))
    else:
        assert len(result.attempts) == 6 and not any(a.success for a in result.attempts)
