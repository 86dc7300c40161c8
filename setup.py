"""Builds the package lkrva: the extension module comes from the CMake build of this tree.

build_ext configures this tree with LKRVA_BUILD_PYTHON=ON (tests and
benchmarks off) in a folder of its own, builds the target lkrva_python and
copies build/python/lkrva's module and the server library beside it
(liblkrva.so; the module finds it through its RPATH $ORIGIN) into the package.

LKRVA_CMAKE_BUILD_DIR names a build folder already configured with
LKRVA_BUILD_PYTHON=ON (build/ after `cmake --preset release`, say): then
only the target is brought up to date there, which saves building the
library a second time. LKRVA_BUILD_JOBS sets the parallel jobs (default:
the processor count).
"""

import os
import pathlib
import shutil
import subprocess
import sys

from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext

SOURCE = pathlib.Path(__file__).resolve().parent


class CMakeBuild(build_ext):
    def build_extension(self, ext):
        given = os.environ.get("LKRVA_CMAKE_BUILD_DIR")
        if given:
            build = pathlib.Path(given).resolve()
            if not (build / "CMakeCache.txt").exists():
                sys.exit(f"LKRVA_CMAKE_BUILD_DIR={given} is no configured CMake build folder")
        else:
            build = pathlib.Path(self.build_temp).resolve() / "cmake"
            subprocess.run(["cmake", "-S", str(SOURCE), "-B", str(build),
                            "-DCMAKE_BUILD_TYPE=Release", "-DLKRVA_BUILD_PYTHON=ON",
                            "-DLKRVA_BUILD_TESTS=OFF", "-DLKRVA_BUILD_BENCHMARKS=OFF",
                            f"-DPython_EXECUTABLE={sys.executable}"], check=True)
        jobs = os.environ.get("LKRVA_BUILD_JOBS", str(os.cpu_count() or 1))
        subprocess.run(["cmake", "--build", str(build), "--target", "lkrva_python", "-j", jobs],
                       check=True)

        built = build / "python" / "lkrva"
        target = pathlib.Path(self.get_ext_fullpath(ext.name)).parent
        target.mkdir(parents=True, exist_ok=True)
        module = pathlib.Path(self.get_ext_filename("_lkrva")).name
        if not (built / module).exists():
            sys.exit(f"{built} holds no {module}: was the build configured for this Python?")
        shutil.copy2(built / module, target / module)
        for library in built.glob("liblkrva.so*"):
            shutil.copy2(library, target / library.name)


setup(
    packages=["lkrva"],
    package_dir={"": "python"},
    ext_modules=[Extension("lkrva._lkrva", sources=[])],
    cmdclass={"build_ext": CMakeBuild},
    # Not build/, which is the release build's folder.
    options={"build": {"build_base": "build-pip"}, "egg_info": {"egg_base": "build-pip"}},
    zip_safe=False,
)
