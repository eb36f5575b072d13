// Undo and redo as one exchange: a step holds the other side of its change, so taking it back
// and putting it back both swap the step's copy with what the sheet holds, and restore the
// bytes exactly, whatever the values are.
#include "editor/undo_history.h"

#include <bit>
#include <cstring>
#include <utility>

namespace {
// Field by field, amounts by their bits: padding between fields is no part of a record, and
// a value typed as -0 or read from a file as a NaN must count as the bytes it is.
bool same_bytes(const ExpenseRecord& a, const ExpenseRecord& b) {
    return a.number == b.number && std::memcmp(a.date, b.date, DATE_SIZE) == 0 &&
           std::memcmp(a.description, b.description, DESCRIPTION_SIZE) == 0 &&
           std::bit_cast<uint64_t>(a.total) == std::bit_cast<uint64_t>(b.total) &&
           std::bit_cast<uint64_t>(a.other) == std::bit_cast<uint64_t>(b.other) &&
           std::bit_cast<uint64_t>(a.tax_gst) == std::bit_cast<uint64_t>(b.tax_gst) &&
           std::bit_cast<uint64_t>(a.pst) == std::bit_cast<uint64_t>(b.pst);
}

bool same_bytes(float a, float b) {
    return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b);
}
}  // namespace

void UndoHistory::watch(const ExpenseSheet& sheet, int16_t record) {
    watched_.index = record;
    watched_.record = sheet.records[static_cast<std::size_t>(record)];
    watched_.odometer = sheet.odometer_start;
    watching_ = true;
}

void UndoHistory::settle(const ExpenseSheet& sheet) {
    if (!watching_) return;
    watching_ = false;
    const ExpenseRecord& now = sheet.records[static_cast<std::size_t>(watched_.index)];
    watched_.record_changed = !same_bytes(watched_.record, now);
    watched_.odometer_changed = !same_bytes(watched_.odometer, sheet.odometer_start);
    if (!watched_.record_changed && !watched_.odometer_changed) return;

    redoable_ = 0;
    if (undoable_ == CAPACITY) {
        oldest_ = (oldest_ + 1) % CAPACITY;
    } else {
        ++undoable_;
    }
    at(oldest_ + undoable_ - 1) = watched_;
}

void UndoHistory::exchange(ExpenseSheet& sheet, Step& step, int16_t& record) {
    if (step.record_changed) {
        std::swap(sheet.records[static_cast<std::size_t>(step.index)], step.record);
    }
    if (step.odometer_changed) std::swap(sheet.odometer_start, step.odometer);
    record = step.index;
}

bool UndoHistory::undo(ExpenseSheet& sheet, int16_t& record) {
    watching_ = false;  // the sheet changes back here; no new step comes of it
    if (undoable_ == 0) return false;
    exchange(sheet, at(oldest_ + undoable_ - 1), record);
    --undoable_;
    ++redoable_;
    return true;
}

bool UndoHistory::redo(ExpenseSheet& sheet, int16_t& record) {
    watching_ = false;
    if (redoable_ == 0) return false;
    exchange(sheet, at(oldest_ + undoable_), record);
    ++undoable_;
    --redoable_;
    return true;
}
