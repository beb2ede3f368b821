# A project's objects come back in the project tree when it is opened by File > Open after File
# New (see reopen_objects.py for the project and the checks).
import journey
import reopen_objects


def main(s):
    journey.watch_windows(s)
    s.start()
    path = reopen_objects.save_objects(s)
    s.new_project()
    since = journey.described(s)
    s.menu("File", "Open...")
    s.file_dialog(path)
    s.wait_active("objects.* - " + journey.MAIN_TITLE)
    reopen_objects.check_reopened(s, "opened by File > Open after New", since)
    s.close_program(answer="n")


journey.run(main)
