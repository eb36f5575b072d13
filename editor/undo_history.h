// The changes made to the sheet, for undo and redo. The editor loop shows it the sheet
// before each action and after it; what differs becomes one step, held as a copy of the one
// record or of the odometer start it changed, in a ring of the latest steps.
#pragma once

#include <array>
#include <cstdint>

#include "sheet/sheet.h"

class UndoHistory {
  public:
    static constexpr int CAPACITY = 100;  // steps kept; the oldest goes first

    // Before an action, or when an entry begins: the record it starts on and the odometer.
    void watch(const ExpenseSheet& sheet, int16_t record);
    // After the action, or when the entry ends: a record or odometer that differs byte for
    // byte from what watch saw becomes one step, and what was undone can no longer be redone.
    void settle(const ExpenseSheet& sheet);

    // Puts back the sheet as it was before the last step, or after the last step undone;
    // `record` becomes the record that step was made on. False when there is none.
    bool undo(ExpenseSheet& sheet, int16_t& record);
    bool redo(ExpenseSheet& sheet, int16_t& record);

  private:
    // One change. `record` and `odometer` hold the other side of it: what the sheet held
    // before it while it can be undone, what it held after it while it can be redone.
    struct Step {
        int16_t index = 0;
        bool record_changed = false;
        bool odometer_changed = false;
        ExpenseRecord record;
        float odometer = 0;
    };

    static void exchange(ExpenseSheet& sheet, Step& step, int16_t& record);
    Step& at(int position) { return steps_[static_cast<std::size_t>(position % CAPACITY)]; }

    std::array<Step, CAPACITY> steps_{};
    int oldest_ = 0;    // position of the oldest step kept
    int undoable_ = 0;  // steps from the oldest on that can be undone
    int redoable_ = 0;  // steps after those that can be redone
    Step watched_;
    bool watching_ = false;
};
