"""The wheel carries the shared library of the C interface, so it is tagged for one platform
(py3-none-<platform>), not py3-none-any. IBT_WHEEL_PLATFORM names another platform's tag (the
Windows wheel is built on Linux from the cross-built DLL: win_amd64)."""

import os

from setuptools import setup
from wheel.bdist_wheel import bdist_wheel


class PlatformWheel(bdist_wheel):
    def finalize_options(self):
        super().finalize_options()
        self.root_is_pure = False

    def get_tag(self):
        _, _, platform = super().get_tag()
        return "py3", "none", os.environ.get("IBT_WHEEL_PLATFORM") or platform


setup(cmdclass={"bdist_wheel": PlatformWheel})
