// One run of the editor on a sheet, and everything that goes by the sheet while it is edited:
// the lock that keeps a second Fernlowe out, what was last saved, the copy a crash keeps and
// the kept copy opened at the start. What a command's outcome moves is taken here, in one
// place: a new name moves the lock and the copies' names, a save what was last saved.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "app/recovery.h"
#include "app/run_seams.h"
#include "app/save_quit.h"
#include "app/sheet_lock.h"
#include "console/console.h"
#include "editor/command.h"
#include "editor/field_entry.h"
#include "editor/session.h"
#include "files/file_stamp.h"
#include "files/replace_file.h"

// The copy a crash keeps of the work, the record on the screen as it is shown, beside the
// sheet or in a state folder (console/crash_copy.h writes it). Until it is prepared a crash
// keeps nothing, which is right while the work is all on disk still; its names follow the
// sheet's name from then on.
class RunCrashCopy {
  public:
    // `work`, `state_folders` and `seams` must outlive it.
    RunCrashCopy(const ShownWork& work, const std::vector<std::string>& state_folders,
                 Language language, const RunSeams& seams)
        : work_(work), state_folders_(state_folders), language_(language), seams_(seams) {}
    RunCrashCopy(const RunCrashCopy&) = delete;
    RunCrashCopy& operator=(const RunCrashCopy&) = delete;
    ~RunCrashCopy() { forget(); }

    // The names under the sheet's name as it is now, and the image on disk.
    void prepare(const std::string& saved_image);
    // The sheet took a new name; unprepared, the name is taken when it is prepared.
    void follow_name();
    // What is on disk now: a crash keeps nothing while the work equals it.
    void saved(const std::string& image);
    // A crash from here on keeps nothing.
    void forget();

  private:
    const ShownWork& work_;  // the handler reads the work through this very value
    const std::vector<std::string>& state_folders_;
    const Language language_;  // of what the handler says, fixed before it can run
    const RunSeams& seams_;
    bool prepared_ = false;
};

class EditingRun : private RenameWatch {
  public:
    // The run on `session`'s sheet, held by `lock` (taken at start-up) and loaded from
    // `loaded_file` (none for a new sheet); the hang-up's and the crash's copies go to
    // `state_folders` when they cannot go beside the sheet. `separator` is the locale's
    // decimal sign: an amount being typed is kept as the screen reads it. What the run says
    // as it ends, and what a crash says, is in `language`. `seams` are where a build that
    // tests the program reaches into the run.
    EditingRun(Session& session, SheetLock lock, const FileStamp& loaded_file,
               std::vector<std::string> state_folders, char separator, Language language,
               const RunSeams& seams = {});
    EditingRun(const EditingRun&) = delete;
    EditingRun& operator=(const EditingRun&) = delete;

    // Before the editor, on the plain screen: the newest kept copy of the sheet is offered,
    // and a sheet not on disk (unless a copy was opened) is asked about. True: edit it;
    // false: no to the new-file question; ended: the input ended.
    Answer<bool> open_sheet(Console& console, bool is_new);
    // Runs the editor with `commands` until it ends (editor/editor_loop.h). The crash copy is
    // prepared at the first wait for a key, once the first screen is out.
    int edit(Console& console, std::span<const EditorCommand> commands);

    // What the save commands read, as things stand now.
    SaveContext save_context() { return {saved_.file, this}; }
    // The one place the sheet takes a new name (F4 gives a sheet not named .FLW the default
    // extension): the lock moves to the file under the new name, and the crash's copy goes
    // under it, as the hang-up's does (that one is named when it is made). The title is
    // drawn from the name whenever the main screen is.
    void take_new_name(const std::string& name);
    // A save put `file` under the sheet's name: the next save may replace it, a hang-up or
    // a crash keeps nothing while the work equals it, and the kept copy opened at the start
    // has nothing more in it and goes.
    void saved(const SavedFile& file);
    const SavedFile& last_saved() const { return saved_; }

    // The run ends on Ctrl+C or by the program's own choice: a crash from here on keeps
    // nothing either.
    void drop_crash_copy() { crash_copy_.forget(); }
    // The terminal went away or the program was told to end: the work, the record on the
    // screen as it is shown, is kept when it differs from what was last saved. Gives what to
    // say once the terminal is restored, in the locale's character set ("" when there was
    // nothing to keep).
    std::string keep_unsaved_work();

  private:
    // The lock moves to the finished file before it takes the sheet's name.
    bool before_rename(int fd) override;

    Session& session_;
    SheetLock lock_;
    SavedFile saved_;
    const std::vector<std::string> state_folders_;
    Recovery recovery_;
    const ShownWork work_;
    const Language language_;
    const RunSeams seams_;
    RunCrashCopy crash_copy_;  // last: forgotten before anything it reads goes
};
