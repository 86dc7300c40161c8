#!/usr/bin/python3
"""What scripts/install-deps.sh downloads on a fresh Debian 12 machine.

    bench/setup-download.py --main      the main job's packages (demo.sh)
    bench/setup-download.py             every package (test.sh)

Asks apt which packages it would fetch, with their sizes, for a system that
has only the packages a minimal Debian 12 has (Priority required and
important, and what they depend on), built from this machine's dpkg status
in a temporary folder: `apt-get install --print-uris` with
Dir::State::status pointing there. Nothing is installed or downloaded.
Needs this machine's package lists (apt-get update) and, for the i386
packages of the full set, the i386 architecture added.
"""
import re
import subprocess
import sys
import tempfile
from pathlib import Path


def packages(profile):
    script = (Path(__file__).resolve().parent.parent / "scripts" / "install-deps.sh").read_text()
    lists = dict(re.findall(r'^(\w+_packages)="([^"]*)"', script, re.M))
    names = lists["main_packages"].split()
    if profile != "--main":
        names += lists["test_packages"].split()
    return names


def minimal_status():
    """This machine's dpkg status cut down to a minimal system."""
    blocks = [b for b in Path("/var/lib/dpkg/status").read_text().split("\n\n") if b.strip()]
    native = subprocess.run(["dpkg", "--print-architecture"], capture_output=True, text=True).stdout.strip()
    by_name, provider = {}, {}
    for block in blocks:
        name = re.search(r"^Package: (\S+)", block, re.M).group(1)
        arch = re.search(r"^Architecture: (\S+)", block, re.M)
        if arch and arch.group(1) not in (native, "all"):
            continue
        by_name[name] = block
        provides = re.search(r"^Provides: (.*)$", block, re.M)
        for item in provides.group(1).split(",") if provides else []:
            provider.setdefault(item.strip().split()[0].split(":")[0], name)
    keep = {n for n, b in by_name.items()
            if re.search(r"^Priority: (required|important)$", b, re.M)
            or re.search(r"^Essential: yes$", b, re.M)}
    todo = list(keep)
    while todo:
        block = by_name[todo.pop()]
        for field in ("Depends", "Pre-Depends"):
            found = re.search(rf"^{field}: (.*)$", block, re.M)
            for alternatives in found.group(1).split(",") if found else []:
                for alternative in alternatives.split("|"):
                    name = alternative.strip().split()[0].split(":")[0]
                    name = name if name in by_name else provider.get(name)
                    if name:
                        if name not in keep:
                            keep.add(name)
                            todo.append(name)
                        break
    return "\n\n".join(by_name[n] for n in sorted(keep)) + "\n\n", len(keep)


def main():
    profile = sys.argv[1] if len(sys.argv) > 1 else ""
    names = packages(profile)
    status, base = minimal_status()
    with tempfile.TemporaryDirectory() as folder:
        (Path(folder) / "status").write_text(status)
        (Path(folder) / "archives" / "partial").mkdir(parents=True)
        result = subprocess.run(
            ["apt-get", "install", "--print-uris", "-qq", "--no-install-recommends",
             "-o", f"Dir::State::status={folder}/status",
             "-o", f"Dir::Cache::archives={folder}/archives"] + names,
            capture_output=True, text=True)
    if result.returncode != 0:
        sys.exit(result.stderr)
    sizes = [int(line.split()[2]) for line in result.stdout.splitlines() if line.startswith("'")]
    print(f"{len(names)} packages asked for, {len(sizes)} to fetch with their dependencies: "
          f"{sum(sizes) / 1e6:.1f} MB (on a minimal system of {base} packages)")


if __name__ == "__main__":
    main()
