// One editing run: the sheet's lock, what was last saved, the crash copy and the kept copy
// opened at the start, each moved here by what a command's outcome says.
#include "app/editing_run.h"

#include <cstring>
#include <utility>

#include "app/kept_copy.h"
#include "app/startup.h"
#include "console/crash_copy.h"
#include "editor/editor_loop.h"
#include "files/fd_io.h"
#include "sheet/sheet_file.h"
#include "text/charset.h"
#include "text/shown_name.h"

void RunCrashCopy::prepare(const std::string& saved_image) {
    // The image on disk first: a crash the moment the plan is armed compares the work with
    // it, and must not find an empty image there and keep a copy of work already on disk.
    note_crash_copy_saved(saved_image);
    prepare_crash_copy_of(work_, state_folders_, language_, seams_);
    prepared_ = true;
}

void RunCrashCopy::follow_name() {
    if (prepared_) prepare_crash_copy_of(work_, state_folders_, language_, seams_);
}

void RunCrashCopy::saved(const std::string& image) {
    if (prepared_) note_crash_copy_saved(image);
}

void RunCrashCopy::forget() {
    if (prepared_) forget_crash_copy();
    prepared_ = false;
}

EditingRun::EditingRun(Session& session, SheetLock lock, const FileStamp& loaded_file,
                       std::vector<std::string> state_folders, char separator, Language language,
                       const RunSeams& seams)
    : session_(session),
      lock_(std::move(lock)),
      saved_{"", loaded_file},
      state_folders_(std::move(state_folders)),
      work_{&session, separator},
      language_(language),
      seams_(seams),
      crash_copy_(work_, state_folders_, language, seams_) {}

Answer<bool> EditingRun::open_sheet(Console& console, bool is_new) {
    ExpenseSheet& sheet = session_.sheet;
    // The sheet as on disk, before a kept copy may take its place; nothing for a new one.
    std::string on_disk = is_new ? "" : serialize_sheet(sheet);
    Answer<bool> recovered =
        recovery_.offer(console, find_kept_copies(sheet.file_name, state_folders_, seams_), sheet);
    if (recovered.ended()) return ENDED;
    const bool copy_opened = recovered.value_or(false);  // kept: nothing was offered
    if (is_new && !copy_opened) {
        Answer<bool> new_sheet = ask_new_sheet(console, sheet);
        if (new_sheet.ended()) return ENDED;
        if (!*new_sheet) return false;
        // The blank sheet it starts as: nothing to keep until it changes.
        on_disk = serialize_sheet(sheet);
    }
    saved_.image = std::move(on_disk);
    return true;
}

int EditingRun::edit(Console& console, std::span<const EditorCommand> commands) {
    // Until a key is read the work is all on disk still (the sheet, or the copy just
    // opened, which stays until a save): the crash copy is set up once the screen is out.
    console.when_first_waiting([this] { crash_copy_.prepare(saved_.image); });
    return run_editor(console, session_, commands);
}

void EditingRun::take_new_name(const std::string& name) {
    session_.sheet.file_name = name;
    lock_.move_to(name);
    crash_copy_.follow_name();
}

void EditingRun::saved(const SavedFile& file) {
    saved_ = file;
    crash_copy_.saved(saved_.image);
    recovery_.forget_opened();
}

bool EditingRun::before_rename(int fd) {
    return lock_.adopt(fd, session_.sheet.file_name);
}

std::string EditingRun::keep_unsaved_work() {
    const ExpenseSheet shown = sheet_as_shown(work_);
    if (serialize_sheet(shown) == saved_.image) return "";
    KeptCopy copy = keep_sheet_copy(shown, state_folders_, language_, seams_);
    if (copy.kept) seams_.hold_at("kept");
    // Kept or not, a crash from here on has nothing more to try.
    crash_copy_.forget();
    // Said on the terminal once it is restored: in the locale's character set.
    const Charset locale = charset_from_locale();
    const std::string name = shown_name(shown.file_name, in_message(locale));
    const std::string where = shown_name(copy.name, in_message(locale));
    const char* why_beside = error_text(copy.error_beside);
    std::vector<std::string> folders;
    std::vector<CopyRefused> refused;
    // The words in three bytes a character at most, beside the names.
    std::size_t room = 384 + name.size() + where.size() + std::strlen(why_beside);
    for (const FolderRefused& folder : copy.refused) {
        folders.push_back(shown_name(folder.folder, in_message(locale)));
        room += 48 + folders.back().size() + folder.why.size();
    }
    for (std::size_t i = 0; i < folders.size(); ++i) {
        refused.push_back({folders[i], copy.refused[i].why});
    }
    const WordGlyphs glyphs = WordGlyphs::of(locale);
    std::string message(room, '\0');
    message.resize(copy.kept ? kept_message(name, where, true, message.data(), room, language_,
                                            &glyphs)
                             : not_kept_message(name, why_beside, refused.data(), refused.size(),
                                                message.data(), room, language_, &glyphs));
    return message;
}
