// The menu parser: the lemon-made parser fed one token at a time, and its syntax error report.
#pragma once

#include <cstddef>
#include <cstdint>

#include "ui/MenuBuilder.h"
#include "ui/MenuLexer.h"

namespace vortan::ui {

using MenuParser = void;

// A new parser; its stack starts on the first token.
MenuParser* MenuParserAlloc(void* (*allocator)(size_t));
// Feeds one token; code 0 with no record is the end of input.
void MenuParse(MenuParser* parser, int32_t code, MenuToken* token, MenuParseContext* ctx);
void MenuParserFree(MenuParser* parser, void (*deallocator)(void*));

// Logs "Invalid token in menu: [%s] on line %d, character %d" (and shows it
// in a "Menu Error" box in debug mode). The end of input has no token: it is
// named "[end of input]" at the end of the text.
void MenuSyntaxError(MenuParseContext* ctx, int32_t code, const MenuToken* token);

}  // namespace vortan::ui
