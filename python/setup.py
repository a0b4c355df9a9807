# SPDX-License-Identifier: MIT
"""The wheel carries the shared library of the C interface, so it is tagged for one platform
(py3-none-<platform>), not py3-none-any. IBT_WHEEL_PLATFORM names another platform's tag (the
Windows wheel is built on Linux from the cross-built DLL: win_amd64)."""

import os

from setuptools import setup
from setuptools.dist import Distribution
from wheel.bdist_wheel import bdist_wheel


class BinaryDistribution(Distribution):
    """Carries a compiled library: its files go to the platform's site-packages."""

    def has_ext_modules(self):
        return True


class PlatformWheel(bdist_wheel):
    def get_tag(self):
        _, _, platform = super().get_tag()
        return "py3", "none", os.environ.get("IBT_WHEEL_PLATFORM") or platform


setup(distclass=BinaryDistribution, cmdclass={"bdist_wheel": PlatformWheel})
