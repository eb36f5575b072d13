// The whole program behind main(): start-up, the editor, and how the run ends. When the
// terminal goes away with work unsaved, a copy of the sheet is kept beside the data file,
// or in the user's state folder when it cannot go there.
#include "app/program.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

#include "app/commands.h"
#include "app/exit_status.h"
#include "app/kept_copy.h"
#include "app/recovery.h"
#include "app/sheet_lock.h"
#include "app/startup.h"
#include "app/test_hooks.h"
#include "console/console.h"
#include "console/crash_copy.h"
#include "editor/editor_loop.h"
#include "editor/field_entry.h"
#include "editor/session.h"
#include "files/fd_io.h"
#include "files/temporaries.h"
#include "sheet/sheet_file.h"
#include "text/decimal_separator.h"
#include "text/shown_name.h"
#include "text/wording.h"

namespace {
int status_for(InputEnd end) {
    switch (end) {
        case InputEnd::Terminate:
            return EXIT_TERMINATED;
        case InputEnd::Break:
            return EXIT_BREAK;
        default:
            return EXIT_HANGUP;
    }
}

// The terminal went away or the program was told to end: keep what was not saved, the
// record on the screen as it is shown, and say where it went or why it could not be kept.
void keep_unsaved_work(const ShownWork& work, const SaveContext& saved,
                       const std::vector<std::string>& state_folders, ProgramIo& io) {
    const ExpenseSheet shown = sheet_as_shown(work);
    if (serialize_sheet(shown) == saved.stored_image) return;
    KeptCopy copy = keep_sheet_copy(shown, state_folders);
    // Kept or not, a crash from here on has nothing more to try.
    forget_crash_copy();
    // Said on the terminal once it is restored: in the locale's character set.
    const Charset locale = charset_from_locale();
    const std::string name = shown_name(shown.file_name, in_message(locale));
    const std::string where = shown_name(copy.name, in_message(locale));
    const char* why_beside = error_text(copy.error_beside);
    std::vector<std::string> folders;
    std::vector<CopyRefused> refused;
    std::size_t room = 128 + name.size() + where.size() + std::strlen(why_beside);
    for (const FolderRefused& folder : copy.refused) {
        folders.push_back(shown_name(folder.folder, in_message(locale)));
        room += 16 + folders.back().size() + folder.why.size();
    }
    for (std::size_t i = 0; i < folders.size(); ++i) {
        refused.push_back({folders[i], copy.refused[i].why});
    }
    std::string message(room, '\0');
    message.resize(copy.kept ? kept_message(name, where, message.data(), room)
                             : not_kept_message(name, why_beside, refused.data(), refused.size(),
                                                message.data(), room));
    io.write_err(message);
}

// A crash while the sheet is edited, or while the work is kept as the run ends, keeps it
// as a hang-up does; the handler compares it with what was last saved.
class CrashCopy {
  public:
    CrashCopy(const ShownWork& work, SaveContext& saved,
              const std::vector<std::string>& state_folders)
        : work_(work), state_folders_(state_folders) {
        prepare_crash_copy_of(work_, state_folders);
        note_crash_copy_saved(saved.stored_image);
    }
    CrashCopy(const CrashCopy&) = delete;
    CrashCopy& operator=(const CrashCopy&) = delete;
    ~CrashCopy() { forget_crash_copy(); }

    // The copy's names follow the sheet's new name.
    void follow_name() { prepare_crash_copy_of(work_, state_folders_); }

  private:
    const ShownWork work_;  // the handler reads the work through this very value
    const std::vector<std::string>& state_folders_;
};

// The one place the sheet takes a new name (F4 gives a sheet not named .FLW the default
// extension): the lock moves to the file under the new name, and a crash's copy goes under
// it, as a hang-up's does (that one is named when it is made). The title is drawn from the
// name whenever the main screen is.
void take_new_name(ExpenseSheet& sheet, const std::string& name, SheetLock& lock,
                   CrashCopy& crash_copy) {
    sheet.file_name = name;
    lock.move_to(name);
    crash_copy.follow_name();
}
}  // namespace

int run_program(std::span<const std::string> args, ProgramIo& io) {
    // All the run's state, allocated once.
    auto session = std::make_unique<Session>();
    ExpenseSheet& sheet = session->sheet;
    SheetLock lock;
    StartupOutcome start = start_up(args, io, sheet, lock);
    if (start.ends) return start.status;

    session->values.tax_rate = start.settings.tax_rate;
    SaveContext saved;
    saved.stored_file = start.loaded_file;
    Recovery recovery;
    const std::vector<std::string> folders =
        state_copy_folders(std::getenv("XDG_STATE_HOME"), std::getenv("HOME"));
    InputEnd end = InputEnd::None;
    int status = EXIT_DONE;
    // Amounts typed as 12,50 where the locale writes them so, on the screen and in the copies.
    const char separator = locale_decimal_separator();
    const ShownWork work{session.get(), separator};
    std::optional<CrashCopy> crash_copy;
    {
        OpenedTerminal opened = io.open_terminal();
        if (!opened.terminal) {
            // Saves killed earlier leave their temporaries; a run with a terminal removes
            // them as it looks for kept copies (find_kept_copies), this one here.
            remove_stale_temporaries(sheet.file_name);
            const std::string shown =
                shown_name(sheet.file_name, in_message(charset_from_locale()));
            io.write_err(words_with(opened.why == NoTerminal::Dumb ? Wording::NeedsCursorTerminal
                                                                   : Wording::NeedsKeysTerminal,
                                    shown.c_str()) +
                         "\n");
            return EXIT_NO_TERMINAL;
        }
        Console console(*opened.terminal, separator);

        // The sheet as on disk, before a kept copy may take its place.
        const std::string on_disk = start.is_new ? "" : serialize_sheet(sheet);
        Answer<bool> recovered =
            recovery.offer(console, find_kept_copies(sheet.file_name, folders), sheet);
        if (recovered.ended()) return status_for(console.input_end());
        const bool copy_opened = recovered.value_or(false);
        if (start.is_new && !copy_opened) {
            Answer<bool> is_new = ask_new_sheet(console, sheet);
            if (is_new.ended()) return status_for(console.input_end());
            if (!*is_new) return EXIT_CANNOT_OPEN;
        }
        // What was last saved: the sheet as loaded (unchanged unless a copy was opened), or
        // the blank sheet a new file starts as.
        saved.stored_image = !start.is_new || copy_opened ? on_disk : serialize_sheet(sheet);
        saved.before_rename = [&lock, &sheet](int fd) { return lock.adopt(fd, sheet.file_name); };
        // Until a key is read the work is all on disk still (the sheet, or the copy just
        // opened, which stays until a save): the crash copy is set up once the screen is out.
        console.when_first_waiting([&] { crash_copy.emplace(work, saved, folders); });
        saved.after_save = [&saved, &recovery] {
            note_crash_copy_saved(saved.stored_image);
            recovery.forget_opened();
        };

        auto renamed = [&lock, &crash_copy](Session& renamed_session, const std::string& name) {
            take_new_name(renamed_session.sheet, name, lock, *crash_copy);
        };
        status = run_editor(console, *session,
                            with_test_hooks(editor_commands(saved, start.settings, renamed)));
        end = console.input_end();
    }  // the user's terminal is restored here, before anything more is said

    // Ctrl+C drops the work, as the user asked: nothing is kept, even by a crash.
    if (end == InputEnd::None || end == InputEnd::Break) crash_copy.reset();
    if (end == InputEnd::None) return status;
    if (end != InputEnd::Break) keep_unsaved_work(work, saved, folders, io);
    return status_for(end);
}
