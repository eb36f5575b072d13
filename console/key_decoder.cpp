// Byte sequences of xterm and its kin, the Linux console, rxvt, tmux and screen, turned into
// the keys of a PC keyboard. Everything a terminal sends for one key arrives in one
// write, so a sequence still unfinished after the Esc wait is a broken one.
//
// Choices worth knowing:
// - A sequence the tables do not know is dropped whole with one bell, and so is one cut
//   short by the wait: none of its bytes ever becomes a typed character.
// - Mouse reports, focus events and the bracketed-paste markers are dropped silently. The
//   program turns none of them on, but a terminal left in such a mode by an earlier program
//   would otherwise ring the bell on every mouse move; pasted text comes through as typed.
// - ESC Tab is Shift+Tab (the Linux console's form), not Alt+Tab.
// - A typed character whose code page byte is 8, 9, 13 or 27 (◘ ○ ♪ ←) is refused with a
//   bell: delivered, it would act as Backspace, Tab, Enter or Esc.
// - A character typed in the locale's set becomes its code page byte through that set's
//   tables; in the plain ASCII of the C locale, which says nothing of the bytes 128-255,
//   they are taken as code page 437 as they come. The locale's decimal sign, where the code
//   page lacks it (ps_AF's U+066B), is the point (Charset::with_decimal_sign).
// - Of the forms for modified keys that xterm's modifyOtherKeys (CSI 27;m;k~) and libvterm
//   and kitty (CSI k;mu) send, only Backspace with Alt is taken: Alt+Backspace is the PC's
//   undo key, and Alt+Shift+Backspace, which has no PC code of its own, comes as F6, the
//   other key that redoes. Every other key in those forms rings as an unknown sequence.
#include "console/key_decoder.h"

#include <cstdlib>
#include <iterator>

namespace {

constexpr char ESC = 0x1B;
constexpr size_t MAX_CSI = 32;  // longer without a final byte: garbage, not a key

enum Modifier { SHIFT = 1, ALT = 2, CTRL = 4, META = 8 };

// clang-format off
enum class Key { F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
                 Home, Up, PgUp, Left, Right, End, Down, PgDn, Ins, Del, Tab };
// clang-format on

// PC extended key codes by modifier. Shift with a cursor key gives the plain code, as on a
// PC; Ctrl+Alt and Ctrl+Shift take the Ctrl code. Plain Tab is the character 9, never sent
// as a sequence.
struct PcCodes {
    uint8_t plain, shift, ctrl, alt;
};
// clang-format off
constexpr PcCodes PC_CODES[] = {
    //        plain shift ctrl alt
    /* F1  */ {59, 84, 94, 104},
    /* F2  */ {60, 85, 95, 105},
    /* F3  */ {61, 86, 96, 106},
    /* F4  */ {62, 87, 97, 107},
    /* F5  */ {63, 88, 98, 108},
    /* F6  */ {64, 89, 99, 109},
    /* F7  */ {65, 90, 100, 110},
    /* F8  */ {66, 91, 101, 111},
    /* F9  */ {67, 92, 102, 112},
    /* F10 */ {68, 93, 103, 113},
    /* F11 */ {133, 135, 137, 139},
    /* F12 */ {134, 136, 138, 140},
    /* Home  */ {71, 71, 119, 151},
    /* Up    */ {72, 72, 141, 152},
    /* PgUp  */ {73, 73, 132, 153},
    /* Left  */ {75, 75, 115, 155},
    /* Right */ {77, 77, 116, 157},
    /* End   */ {79, 79, 117, 159},
    /* Down  */ {80, 80, 145, 160},
    /* PgDn  */ {81, 81, 118, 161},
    /* Ins   */ {82, 82, 146, 162},
    /* Del   */ {83, 83, 147, 163},
    /* Tab   */ {0, 15, 148, 165},
};
// clang-format on
static_assert(std::size(PC_CODES) == static_cast<size_t>(Key::Tab) + 1, "one row per Key");

// CSI n ~ (and rxvt's CSI n $, CSI n ^, CSI n @).
struct NumberedKey {
    int number;
    Key key;
    int modifiers;
};
// clang-format off
constexpr NumberedKey NUMBERED_KEYS[] = {
    {1, Key::Home, 0},  // VT220 mode, the Linux console, PuTTY, tmux, screen
    {2, Key::Ins, 0},
    {3, Key::Del, 0},
    {4, Key::End, 0},  // as Home
    {5, Key::PgUp, 0},
    {6, Key::PgDn, 0},
    {7, Key::Home, 0},  // rxvt, older xterm setups
    {8, Key::End, 0},
    {11, Key::F1, 0},  // rxvt, PuTTY
    {12, Key::F2, 0},
    {13, Key::F3, 0},
    {14, Key::F4, 0},
    {15, Key::F5, 0},
    {17, Key::F6, 0},
    {18, Key::F7, 0},
    {19, Key::F8, 0},
    {20, Key::F9, 0},
    {21, Key::F10, 0},
    {23, Key::F11, 0},
    {24, Key::F12, 0},
    // rxvt and the Linux console send Shift+F1..F10 as F11..F20; 23 and 24 keep xterm's
    // meaning, F11 and F12.
    {25, Key::F3, SHIFT},
    {26, Key::F4, SHIFT},
    {28, Key::F5, SHIFT},
    {29, Key::F6, SHIFT},
    {31, Key::F7, SHIFT},
    {32, Key::F8, SHIFT},
    {33, Key::F9, SHIFT},
    {34, Key::F10, SHIFT},
};
// clang-format on

// Sequences told by their final byte: CSI x, CSI 1;m x, SS3 x, SS3 m x.
enum Form { CSI = 1, SS3 = 2, BOTH = CSI | SS3 };
struct LetterKey {
    char final;
    int forms;
    Key key;
    int modifiers;
};
// clang-format off
constexpr LetterKey LETTER_KEYS[] = {
    // xterm normal cursor mode is CSI, application mode SS3
    {'A', BOTH, Key::Up, 0},
    {'B', BOTH, Key::Down, 0},
    {'C', BOTH, Key::Right, 0},
    {'D', BOTH, Key::Left, 0},
    {'H', BOTH, Key::Home, 0},
    {'F', BOTH, Key::End, 0},
    {'P', BOTH, Key::F1, 0},  // SS3 plain, CSI 1;m with modifiers
    {'Q', BOTH, Key::F2, 0},
    {'R', BOTH, Key::F3, 0},
    {'S', BOTH, Key::F4, 0},
    {'Z', CSI, Key::Tab, SHIFT},
    {'a', CSI, Key::Up, SHIFT},  // rxvt Shift+arrows
    {'b', CSI, Key::Down, SHIFT},
    {'c', CSI, Key::Right, SHIFT},
    {'d', CSI, Key::Left, SHIFT},
    {'a', SS3, Key::Up, CTRL},  // rxvt Ctrl+arrows
    {'b', SS3, Key::Down, CTRL},
    {'c', SS3, Key::Right, CTRL},
    {'d', SS3, Key::Left, CTRL},
};
// clang-format on

// The Linux console's F1-F5: CSI [ A .. CSI [ E.
constexpr Key LINUX_FUNCTION_KEYS[] = {Key::F1, Key::F2, Key::F3, Key::F4, Key::F5};

// The numeric keypad in application mode (SS3 x), for a terminal left in that mode.
struct KeypadKey {
    char final;
    char character;
};
// clang-format off
constexpr KeypadKey KEYPAD_KEYS[] = {
    {'M', 13},  {'X', '='}, {'j', '*'}, {'k', '+'}, {'l', ','}, {'m', '-'},
    {'n', '.'}, {'o', '/'}, {'p', '0'}, {'q', '1'}, {'r', '2'}, {'s', '3'},
    {'t', '4'}, {'u', '5'}, {'v', '6'}, {'w', '7'}, {'x', '8'}, {'y', '9'},
};
// clang-format on

// The PC's Alt code of a character key, or 0 when it has none.
int alt_code(int code) {
    constexpr const char* rows[] = {"qwertyuiop", "asdfghjkl", "zxcvbnm"};
    constexpr int first[] = {16, 30, 44};
    if (code >= 'A' && code <= 'Z') code += 'a' - 'A';
    for (int r = 0; r < 3; ++r) {
        for (int i = 0; rows[r][i]; ++i) {
            if (rows[r][i] == code) return first[r] + i;
        }
    }
    if (code >= '1' && code <= '9') return 120 + (code - '1');
    switch (code) {
        case '0':
            return 129;
        case '-':
            return 130;
        case '=':
            return 131;
        // The punctuation keys give the scan codes of their keys, as the PC's do.
        case ';':
            return 39;
        case '\'':
            return 40;
        case '`':
            return 41;
        case '\\':
            return 43;
        case ',':
            return 51;
        case '.':
            return 52;
        case '/':
            return 53;
        case 8:
            return 14;  // Backspace
        case 13:
            return 28;  // Enter
        default:
            return 0;
    }
}

// What the bytes of one key parse to, before they become a DecodedKey.
struct Event {
    enum Kind { Nothing, Character, Extended, Press, Bell, Break } kind;
    int value = 0;      // the character, the extended code, or the Key of a Press
    int modifiers = 0;  // of a Press
};
Event character(int c) {
    return {Event::Character, c};
}
Event press(Key key, int modifiers) {
    return {Event::Press, static_cast<int>(key), modifiers};
}
constexpr Event BELL{Event::Bell};
constexpr Event NOTHING{Event::Nothing};

// How far parsing got at the start of the held bytes: a key and the bytes it took, or a
// need for more bytes (never when the wait is over).
struct Step {
    bool complete;
    size_t length;
    Event event;
    bool overlong = false;  // a CSI sequence too long to be a key; its rest is to be skipped
};
constexpr Step NEED_MORE{false, 0, NOTHING};
Step done(size_t length, Event event) {
    return {true, length, event};
}

uint8_t byte_at(std::string_view s, size_t i) {
    return static_cast<uint8_t>(s[i]);
}
bool is_final(uint8_t b) {
    return b >= 0x40 && b <= 0x7E;
}

// xterm's modifier parameter: 1 + Shift 1 + Alt 2 + Ctrl 4 + Meta 8. -1 when out of range.
int modifiers_from_parameter(int m) {
    return m >= 1 && m <= 16 ? m - 1 : -1;
}

Event letter_key(char final, int form, int modifiers) {
    if (modifiers < 0) return BELL;
    for (const LetterKey& k : LETTER_KEYS) {
        if (k.final == final && (k.forms & form)) return press(k.key, k.modifiers | modifiers);
    }
    return BELL;
}

// The parameters of a CSI sequence: up to three numbers, -1 where one is left out.
struct Parameters {
    int count = 0;
    int value[3] = {-1, -1, -1};
    bool plain = true;  // digits and ';' only (no '<', '?', too many numbers)
};
Parameters read_parameters(std::string_view text) {
    Parameters p;
    if (text.empty()) return p;
    p.count = 1;
    for (char c : text) {
        if (c == ';') {
            if (++p.count > 3) p.plain = false;
        } else if (c >= '0' && c <= '9') {
            if (p.count > 3) continue;
            int& v = p.value[p.count - 1];
            v = v < 0 ? 0 : v;
            if (v < 100000) v = v * 10 + (c - '0');
        } else {
            p.plain = false;
        }
    }
    return p;
}

// A key with modifiers in the CSI 27;m;k~ or CSI k;mu form, k its character: Backspace
// (127, or 8 where it sends that) with Alt, and with Shift too; nothing else.
Event modified_character(int code, int parameter) {
    int modifiers = modifiers_from_parameter(parameter);
    if ((code != 127 && code != 8) || modifiers < 0) return BELL;
    if (!(modifiers & (ALT | META)) || (modifiers & CTRL)) return BELL;
    if (modifiers & SHIFT) return press(Key::F6, 0);
    return Event{Event::Extended, alt_code(8)};
}

// A whole CSI sequence: its parameter bytes and its final byte.
Event csi_key(std::string_view parameter_text, char final) {
    Parameters p = read_parameters(parameter_text);
    if (!p.plain) {
        bool sgr_mouse = !parameter_text.empty() && parameter_text[0] == '<';
        return sgr_mouse && (final == 'M' || final == 'm') ? NOTHING : BELL;
    }
    if (p.count == 3) {
        return final == '~' && p.value[0] == 27 ? modified_character(p.value[2], p.value[1])
                                                : BELL;
    }
    if (final == 'u') return p.count == 2 ? modified_character(p.value[0], p.value[1]) : BELL;
    int modifiers = p.count == 2 ? modifiers_from_parameter(p.value[1]) : 0;
    if (final == '~' || final == '$' || final == '^' || final == '@') {
        if (p.value[0] == 200 || p.value[0] == 201) {
            return p.count == 1 && final == '~' ? NOTHING : BELL;  // bracketed paste
        }
        if (modifiers < 0) return BELL;
        int marked = final == '$' ? SHIFT : final == '^' ? CTRL : final == '@' ? CTRL | SHIFT : 0;
        for (const NumberedKey& k : NUMBERED_KEYS) {
            if (k.number == p.value[0]) return press(k.key, k.modifiers | modifiers | marked);
        }
        return BELL;
    }
    if (p.count == 0 && (final == 'I' || final == 'O')) return NOTHING;  // focus in, out
    // CSI x or CSI 1;m x
    if (p.count == 1 || (p.count == 2 && p.value[0] > 1)) return BELL;
    return letter_key(final, CSI, modifiers);
}

Step parse_csi(std::string_view s, bool at_end) {
    if (s.size() < 3) return at_end ? done(s.size(), BELL) : NEED_MORE;
    if (s[2] == '[') {  // the Linux console's function keys
        if (s.size() < 4) return at_end ? done(3, BELL) : NEED_MORE;
        uint8_t f = byte_at(s, 3);
        if (f >= 'A' && f <= 'E') return done(4, press(LINUX_FUNCTION_KEYS[f - 'A'], 0));
        return is_final(f) ? done(4, BELL) : done(3, BELL);
    }
    if (s[2] == 'M') {  // X10 mouse report: three raw bytes follow
        if (s.size() < 6) return at_end ? done(s.size(), NOTHING) : NEED_MORE;
        return done(6, NOTHING);
    }
    for (size_t i = 2; i < s.size(); ++i) {
        uint8_t b = byte_at(s, i);
        if (i - 2 >= MAX_CSI) return {true, i, BELL, true};
        // '$' ends rxvt's shifted keys, though it is an intermediate byte by the standard.
        if (is_final(b) || b == '$') return done(i + 1, csi_key(s.substr(2, i - 2), b));
        if (b < 0x20 || b > 0x7E) return done(i, BELL);  // cut off; this byte starts anew
    }
    return at_end ? done(s.size(), BELL) : NEED_MORE;
}

// The key pressed with Alt: ESC followed by a character or by a whole sequence.
Event with_alt(Event e) {
    switch (e.kind) {
        case Event::Character: {
            int code = alt_code(e.value);
            return code ? Event{Event::Extended, code} : BELL;
        }
        case Event::Press:
            return press(static_cast<Key>(e.value), e.modifiers | ALT);
        case Event::Nothing:
        case Event::Break:
            return e;
        default:
            return BELL;
    }
}

Step parse_ss3(std::string_view s, bool at_end) {
    if (s.size() < 3) return at_end ? done(2, with_alt(character('O'))) : NEED_MORE;
    uint8_t b = byte_at(s, 2);
    if (b < 0x20 || b > 0x7E) return done(2, with_alt(character('O')));  // Alt+O, then b
    if (b >= '0' && b <= '9') {                                          // old xterm: SS3 m x
        if (s.size() < 4) return at_end ? done(3, BELL) : NEED_MORE;
        uint8_t f = byte_at(s, 3);
        if (!is_final(f)) return done(3, BELL);
        return done(4, letter_key(f, SS3, modifiers_from_parameter(b - '0')));
    }
    for (const KeypadKey& k : KEYPAD_KEYS) {
        if (k.final == b) return done(3, character(k.character));
    }
    return done(3, letter_key(b, SS3, 0));
}

// One byte, or one character of the terminal's set, that is not the start of a sequence.
Step parse_character(std::string_view s, bool at_end, const Charset& charset) {
    uint8_t b = byte_at(s, 0);
    if (b == 127 || b == 8) return done(1, character(8));  // Backspace either way
    if (b == 3) return done(1, Event{Event::Break});
    if (b == 0) return done(1, Event{Event::Extended, 3});  // Ctrl+Space, the PC's Ctrl+2
    if (b < 0x80) return done(1, character(b));
    TypedCharacter typed = charset.next_typed(s);
    if (typed.kind == TypedCharacter::Incomplete)
        return at_end ? done(typed.length, BELL) : NEED_MORE;
    int byte = typed.kind == TypedCharacter::Character ? typed.byte : -1;
    if (byte < 0 || is_control_key_code(static_cast<uint8_t>(byte))) {
        return done(typed.length, BELL);
    }
    return done(typed.length, character(byte));
}

Step parse(std::string_view s, bool at_end, const Charset& charset) {
    if (s[0] != ESC) return parse_character(s, at_end, charset);
    if (s.size() == 1) return at_end ? done(1, character(27)) : NEED_MORE;
    switch (s[1]) {
        case '[':
            return parse_csi(s, at_end);
        case 'O':
            return parse_ss3(s, at_end);
        case '\t':
            return done(2, press(Key::Tab, SHIFT));
        case ESC: {
            // Esc, then the second ESC starts anew, unless a whole sequence follows it:
            // rxvt sends Alt+key as ESC and the key's sequence.
            if (s.size() == 2) return at_end ? done(1, character(27)) : NEED_MORE;
            if (s[2] != '[' && s[2] != 'O') return done(1, character(27));
            Step inner = parse(s.substr(1), at_end, charset);
            if (!inner.complete) return NEED_MORE;
            return {true, inner.length + 1, with_alt(inner.event), inner.overlong};
        }
        default: {
            Step inner = parse_character(s.substr(1), at_end, charset);
            return inner.complete ? done(inner.length + 1, with_alt(inner.event)) : NEED_MORE;
        }
    }
}

void emit(Event e, std::vector<DecodedKey>& out) {
    constexpr DecodedKey BELL_KEY{DecodedKey::Kind::Bell};
    switch (e.kind) {
        case Event::Nothing:
            break;
        case Event::Character:
            out.push_back({DecodedKey::Kind::Key, character_key(static_cast<uint8_t>(e.value))});
            break;
        case Event::Extended:
            out.push_back({DecodedKey::Kind::Key, extended_key(static_cast<uint8_t>(e.value))});
            break;
        case Event::Press: {
            const PcCodes& pc = PC_CODES[e.value];
            int code = (e.modifiers & CTRL)           ? pc.ctrl
                       : (e.modifiers & (ALT | META)) ? pc.alt
                       : (e.modifiers & SHIFT)        ? pc.shift
                                                      : pc.plain;
            if (code == 0) {
                out.push_back(BELL_KEY);
            } else {
                out.push_back({DecodedKey::Kind::Key, extended_key(static_cast<uint8_t>(code))});
            }
            break;
        }
        case Event::Bell:
            out.push_back(BELL_KEY);
            break;
        case Event::Break:
            out.push_back({DecodedKey::Kind::Break});
            break;
    }
}

}  // namespace

KeyDecoder::KeyDecoder(const Charset& charset, int escape_delay_ms)
    : charset_(charset), escape_delay_ms_(escape_delay_ms) {}

void KeyDecoder::feed(std::string_view bytes, std::vector<DecodedKey>& out) {
    held_.append(bytes);
    settle(false, out);
}

void KeyDecoder::expire(std::vector<DecodedKey>& out) {
    skipping_ = false;
    settle(true, out);
}

void KeyDecoder::settle(bool at_end, std::vector<DecodedKey>& out) {
    std::string_view rest = held_;
    while (!rest.empty()) {
        if (skipping_) {
            // The rest of an overlong CSI sequence, up to its final byte, goes unseen.
            uint8_t b = byte_at(rest, 0);
            if (b < 0x20 || b > 0x7E) {
                skipping_ = false;
                continue;
            }
            rest.remove_prefix(1);
            if (is_final(b)) skipping_ = false;
            continue;
        }
        Step step = parse(rest, at_end, charset_);
        if (!step.complete) break;
        skipping_ = step.overlong && !at_end;
        emit(step.event, out);
        rest.remove_prefix(step.length);
    }
    held_.erase(0, held_.size() - rest.size());
}

int KeyDecoder::escape_delay_from_environment() {
    constexpr int DEFAULT_MS = 25;
    constexpr int MOST_MS = 10000;  // a longer wait only makes Esc feel dead
    const char* text = std::getenv("ESCDELAY");
    if (!text || !*text) return DEFAULT_MS;
    int ms = 0;
    for (const char* p = text; *p; ++p) {
        if (*p < '0' || *p > '9') return DEFAULT_MS;
        if (ms < MOST_MS) ms = ms * 10 + (*p - '0');
    }
    return ms < MOST_MS ? ms : MOST_MS;
}
