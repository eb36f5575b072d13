// Getting kept work back at the next start: the copies a hang-up, a signal or a crash
// left of this sheet, beside it and in the state folder, are looked for once the sheet is
// held, and the newest is offered before the main screen.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/run_seams.h"
#include "console/console.h"
#include "editor/answer.h"
#include "files/file_stamp.h"
#include "sheet/sheet.h"

// A folder held open while the copies found in it are read, so what is read is in the
// folder listed (and, for a state folder, judged), whatever its name leads to by now.
class HeldFolder {
  public:
    explicit HeldFolder(int fd) : fd_(fd) {}
    ~HeldFolder();
    HeldFolder(const HeldFolder&) = delete;
    HeldFolder& operator=(const HeldFolder&) = delete;
    int fd() const { return fd_; }

  private:
    int fd_;
};

// A copy found: its name as shown (and as the removal after a save names it), and the
// folder it was found in (held open: every look at the copy goes through it) with its name
// there.
struct FoundCopy {
    FoundCopy(std::string copy_name, std::shared_ptr<const HeldFolder> in, std::string as)
        : name(std::move(copy_name)), folder(std::move(in)), leaf(std::move(as)) {}
    std::string name;
    std::shared_ptr<const HeldFolder> folder;
    std::string leaf;
};

struct FoundCopies {
    // Copies that load as sheets and differ from the sheet on disk and from each other,
    // newest first.
    std::vector<FoundCopy> offered;
    // Files named as copies that are not sheets: named to the user, left as they are.
    std::vector<std::string> not_sheets;
    // Old sheets that another program wrote to while a killed save swapped them out, left
    // under the save's temporary name: now under names of their own (NAME.1 ...), named to
    // the user.
    std::vector<std::string> written_during_save;
};

// NAME.save and NAME.save.N beside the sheet `sheet_name`, and its copies in each of
// `state_folders` that the folder rule lets in (open_private_folder), listed and read through
// the descriptor it judged (a folder whose names, looked at by its name, include none that
// could be a copy is not walked). What a killed run left of a copy (left_copies.h) is put
// back under a copy's name first, or removed when it was never whole. Only regular files of
// this user's count (a link in a shared sticky folder only when it is this user's or the
// folder owner's), each judged by the descriptor it is read from; the sheet's own file under
// a copy's name (the sheet a link to it, or a hard link of it) is neither removed nor
// offered. A copy byte for byte equal to the sheet on disk, or to a newer copy offered, is
// removed, while it is the very file compared. The same look at the sheet's folder removes
// the temporaries that killed saves left (remove_stale_temporaries), so a start lists that
// folder once; a sheet whose name leads elsewhere has the target's folder listed too.
// `seams` may hold the start once a state folder is judged, before it is listed.
FoundCopies find_kept_copies(const std::string& sheet_name,
                             const std::vector<std::string>& state_folders,
                             const RunSeams& seams = {});

// What was offered and taken; once the sheet has been saved, forget_opened removes the
// copy that was opened (and only while its name holds that very file, unchanged).
class Recovery {
  public:
    // Names the copies that are not sheets on the plain screen, then opens the newest and
    // asks about it; on yes the records and odometer read from that descriptor become the
    // sheet's (its name stays), once it is still this user's sheet and holds what it held
    // when asked (else it is asked about again). True: the copy was opened; false: it was
    // declined (or no longer loads); kept: nothing was offered.
    Answer<bool> offer(Console& console, const FoundCopies& found, ExpenseSheet& sheet);
    void forget_opened();

  private:
    std::string opened_;
    FileStamp opened_stamp_;
};
