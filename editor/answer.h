// How a question came out, one type from the dialogue up through the commands, start-up and
// recovery: answered with a value, kept (nothing given, so what was held stays), or ended
// (the terminal's input ended first: whoever asked stops where it is and says so in turn).
#pragma once

#include <cstdint>
#include <cstdlib>
#include <utility>

// The value of a question that only waits for the user to go on (a key after a message).
struct Answered {};
inline constexpr Answered ANSWERED{};

// Written where an answer is expected: `return KEPT;`, `return ENDED;`.
struct KeptTag {};
inline constexpr KeptTag KEPT{};
struct EndedTag {};
inline constexpr EndedTag ENDED{};

template <typename T = Answered>
class Answer {
  public:
    // An answer given: its value.
    Answer(T value) : kind_(Kind::Given), value_(std::move(value)) {}
    Answer(KeptTag) : kind_(Kind::Kept) {}
    Answer(EndedTag) : kind_(Kind::Ended) {}
    // The input ended once `done` was under way: the answer is ended, and what was done still
    // counts (a command's way back to the editor, a save made before the exit question).
    static Answer ended_after(T done) {
        Answer answer(std::move(done));
        answer.kind_ = Kind::EndedAfterDone;
        return answer;
    }

    bool given() const { return kind_ == Kind::Given; }
    bool kept() const { return kind_ == Kind::Kept; }
    bool ended() const { return kind_ == Kind::Ended || kind_ == Kind::EndedAfterDone; }

    // The value given. A kept or ended answer has none: reading one is a fault in the caller,
    // and the program stops there rather than go on with a value nobody gave.
    const T& value() const {
        if (!given()) std::abort();
        return value_;
    }
    const T& operator*() const { return value(); }
    // The value given, or `held` when none was.
    T value_or(T held) const { return given() ? value_ : std::move(held); }
    // What an ended answer had done before the input ended (ended_after); nullptr for an
    // answer that ended with nothing done, and for one given or kept.
    const T* done_before_end() const { return kind_ == Kind::EndedAfterDone ? &value_ : nullptr; }

  private:
    enum class Kind : uint8_t { Given, Kept, Ended, EndedAfterDone };
    Kind kind_;
    T value_{};
};
