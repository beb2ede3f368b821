# A project's objects come back in the project tree when it is opened from the command line and
# from the recent projects after File New (see reopen_objects.py for the project and the checks).
import journey
import reopen_objects


def main(s):
    journey.watch_windows(s)
    s.start()
    reopen_objects.save_objects(s)
    s.close_program()

    s.start("objects.kpj")
    s.wait_active("objects.* - " + journey.MAIN_TITLE)
    reopen_objects.check_reopened(s, "started with objects.kpj", 0)

    s.new_project(answer="n")
    # The recent projects list objects.kpj first. A menu leaves the main window active: About,
    # opened and closed, has the program describe it again.
    s.menu("File", 0)
    s.wait_active("objects.* - " + journey.MAIN_TITLE)
    since = journey.described(s)
    s.menu("Help", "About...")
    about, _ = s.wait_dialog("About .*")
    s.key("Escape")
    s.wait_closed(about)
    reopen_objects.check_reopened(s, "opened from the recent projects", since)
    s.close_program(answer="n")


journey.run(main)
