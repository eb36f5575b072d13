// Words of the table for plain messages.
#include "text/message_words.h"

std::string message_words(Wording id, Language language, const Charset& charset) {
    return message_text(words(id, language), charset);
}
