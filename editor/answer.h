// How a question came out, one type from the dialogue up through the commands, start-up and
// recovery: answered with a value, kept (nothing given, so what was held stays), or ended
// (the input ended first: whoever asked stops where it is and says so in turn).
#pragma once

#include <cstdint>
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
    // The input ended once `done` was under way: what was done still counts (a command's way
    // back to the editor, say).
    static Answer ended_after(T done) {
        Answer answer(std::move(done));
        answer.kind_ = Kind::Ended;
        return answer;
    }

    bool given() const { return kind_ == Kind::Given; }
    bool kept() const { return kind_ == Kind::Kept; }
    bool ended() const { return kind_ == Kind::Ended; }

    // The value given (or, after ended_after, what was done); a default value otherwise.
    const T& value() const { return value_; }
    const T& operator*() const { return value_; }
    // The value given, or `held` when none was.
    T value_or(T held) const { return given() ? value_ : std::move(held); }

  private:
    enum class Kind : uint8_t { Given, Kept, Ended };
    Kind kind_;
    T value_{};
};
