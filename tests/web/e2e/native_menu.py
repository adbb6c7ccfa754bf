"""The native program's start menu as it draws it: the program built for the build machine,
started in a private Xvfb server, its menu window grabbed once it has drawn itself."""

import io
import os
import shutil
import subprocess
import tempfile

from PIL import Image

from devtools import wait_until
from xserver import PrivateX
from game_page import FRONT_FACE, MENU_SIZE, WHITE

SCREEN = (1024, 768)


def native_menu_frame(program):
    """The menu's 638 x 476 picture as the native program shows it at scale 1."""
    program = os.path.abspath(program)
    folder = tempfile.mkdtemp(prefix="tessarin-native-menu-")
    server = program_run = None
    try:
        # A browser launcher that does nothing, so the home page needs no browser and shows
        # no error box over the menu.
        os.mkdir(os.path.join(folder, "bin"))
        launcher = os.path.join(folder, "bin", "xdg-open")
        with open(launcher, "w") as f:
            f.write("#!/bin/sh\nexit 0\n")
        os.chmod(launcher, 0o755)

        server = PrivateX(folder, SCREEN)
        display = server.display
        env = dict(os.environ, DISPLAY=display,
                   PATH=os.path.join(folder, "bin") + ":" + os.environ.get("PATH", ""))
        env.pop("SDL_VIDEODRIVER", None)
        program_run = subprocess.Popen([program], env=env, cwd=folder,
                                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                       start_new_session=True)

        # Without a window manager the menu stands where the program centres it.
        left = (SCREEN[0] - MENU_SIZE[0]) // 2
        top = (SCREEN[1] - MENU_SIZE[1]) // 2
        box = (left, top, left + MENU_SIZE[0], top + MENU_SIZE[1])

        def drawn():
            grab = subprocess.run(["import", "-display", display, "-window", "root", "png:-"],
                                  capture_output=True, env=env)
            if grab.returncode != 0 or program_run.poll() is not None:
                return None
            menu = Image.open(io.BytesIO(grab.stdout)).convert("RGB").crop(box)
            # The window colour round the title picture, and "1" offered.
            if menu.getpixel((10, 10)) == WHITE and menu.getpixel((300, 330)) == FRONT_FACE:
                return menu
            return None

        menu = wait_until(drawn, deadline=30, poll=0.1)
        if menu is None:
            raise AssertionError("the native program's menu did not show in Xvfb (%s)\n%s" % (
                "it still runs" if program_run.poll() is None else
                "it ended with %s" % program_run.poll(), server.describe()))
        return menu
    finally:
        if program_run is not None and program_run.poll() is None:
            program_run.kill()
            program_run.wait()
        if server is not None:
            server.close()
        shutil.rmtree(folder, ignore_errors=True)
