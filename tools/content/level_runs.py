"""Plays single levels headless with the autopilot and reads each run back
from its trace: whether the level was finished, in how many frames, with how
many deaths and revives, and for what score.

Each run starts the game on one level (--start-level N) with a fresh save
folder, reads the trace through a pipe, and stops the game as soon as that
level ends (or its frame budget runs out). Runs go in parallel.
"""

import json
import os
import signal
import subprocess
import tempfile
from concurrent.futures import ThreadPoolExecutor
from dataclasses import dataclass, field

FRAME_SECONDS = 1 / 60


@dataclass
class Run:
    level: int
    seed: int
    skill: float
    finished: bool = False
    frames: int = 0          # game frames from the run's start to the level's end
    deaths: int = 0
    revives: int = 0
    restarts: int = 0
    score: int = 0           # points the level added to the total
    tiers: int = 0
    problem: str = ""        # why the run is not a clean finish, for a report
    deadly: list = field(default_factory=list)  # what the ball died on

    @property
    def seconds(self):
        return self.frames * FRAME_SECONDS


def frame_budget(tiers):
    """Frames a level may take: generous for a clean run (about half a second
    a tier falling, plus bounces), far below what a stuck run would use."""
    return int((tiers * 1.5 + 20) / FRAME_SECONDS)


def play(exe, content_dir, level, tiers, seed, skill=1.0, budget=None):
    run = Run(level, seed, skill, tiers=tiers)
    budget = budget or frame_budget(tiers)
    with tempfile.TemporaryDirectory(prefix="gyrel-level-") as tmp:
        read_end, write_end = os.pipe()
        args = [exe, "--headless", "--autoplay", "--seed", str(seed), "--start-level", str(level),
                "--frames", str(budget), "--content-dir", content_dir, "--save-dir", tmp + "/save",
                "--trace", "/dev/fd/%d" % write_end]
        if skill != 1.0:
            args += ["--autoplay-skill", str(skill)]
        proc = subprocess.Popen(args, pass_fds=(write_end,), stdout=subprocess.DEVNULL,
                                stderr=subprocess.PIPE)
        os.close(write_end)
        start_frame = None
        start_score = 0
        last_contact = ""
        with os.fdopen(read_end) as trace:
            for line in trace:
                e = json.loads(line)
                name = e["event"]
                if name == "ball_start":
                    if start_frame is None:
                        start_frame = e["frame"]
                    start_score = e["score"]
                elif name == "contact":
                    last_contact = "%s %s" % (e.get("tier", "?"), e.get("object", "?"))
                elif name == "death":
                    run.deaths += 1
                    run.deadly.append(last_contact)
                elif name == "ball_revived":
                    run.revives += 1
                elif name == "restart":
                    run.restarts += 1
                elif name == "level_end":
                    if e["levelNo"] == level:
                        run.finished = True
                        run.frames = e["frame"] - (start_frame or 0)
                        run.score = e["score"] - start_score
                    else:
                        run.problem = "ended level %d instead" % e["levelNo"]
                    break
            proc.send_signal(signal.SIGTERM)
            # Drain what is left so the game never waits on a full pipe.
            for _ in trace:
                pass
        err = proc.communicate()[1].decode(errors="replace")
        if not run.finished and not run.problem:
            run.problem = "not finished within %d frames" % budget
            if proc.returncode not in (0, -signal.SIGTERM):
                run.problem = "exit code %s: %s" % (proc.returncode, err.strip()[-400:])
    if run.finished and (run.deaths or run.revives):
        run.problem = "%d death(s), %d revive(s): %s" % (run.deaths, run.revives, "; ".join(run.deadly))
    return run


def level_paths(content_dir):
    with open(os.path.join(content_dir, "levels.json")) as f:
        return [lv["GyrelPath"] for lv in json.load(f)["levels"]]


def play_all(exe, content_dir, levels, seeds, skill=1.0, jobs=None, budget_scale=1):
    """Plays every (level, seed) pair; `levels` are 1-based numbers; each
    run may take `budget_scale` times its level's frame budget."""
    paths = level_paths(content_dir)
    jobs = jobs or max(1, (os.cpu_count() or 2) - 2)
    work = [(n, s) for n in levels for s in seeds]
    def one(ns):
        tiers = len(paths[ns[0] - 1])
        return play(exe, content_dir, ns[0], tiers, ns[1], skill, budget_scale * frame_budget(tiers))
    with ThreadPoolExecutor(jobs) as pool:
        return list(pool.map(one, work))
