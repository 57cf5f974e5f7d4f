// Wrappers over the lemon-made parser, the pins of its token codes, and the syntax error report.
#include "ui/MenuParser.h"

#include <string>

#include "MenuGrammar.h"
#include "framework/core/MessageBox.h"
#include "framework/core/Log.h"

// The parser lemon makes from MenuGrammar.y.
void* MenuLemonAlloc(void* (*allocator)(size_t));
void MenuLemon(void* parser, int code, vortan::ui::MenuToken* token, vortan::ui::MenuParseContext* ctx);
void MenuLemonFree(void* parser, void (*deallocator)(void*));

namespace vortan::ui {

// The scanner's codes are the grammar's terminals: lemon numbers terminals
// in the order the grammar declares them, so each pin is checked here.
#define MENU_TOKEN_CODE(token, code) static_assert((token) == (code), #token " must keep its code");
#include "ui/detail/MenuTokenCodes.inc"
#undef MENU_TOKEN_CODE
static_assert(TK_STRING == kTokenString && TK_NUMBER == kTokenNumber && TK_MINUS == kTokenMinus &&
              TK_LBRACE == kTokenOpen && TK_RBRACE == kTokenClose);

MenuParser* MenuParserAlloc(void* (*allocator)(size_t)) { return MenuLemonAlloc(allocator); }

void MenuParse(MenuParser* parser, int32_t code, MenuToken* token, MenuParseContext* ctx) {
  MenuLemon(parser, code, token, ctx);
}

void MenuParserFree(MenuParser* parser, void (*deallocator)(void*)) { MenuLemonFree(parser, deallocator); }

void MenuSyntaxError(MenuParseContext* ctx, int32_t, const MenuToken* token) {
  std::string text = token ? CopyTokenText(token) : "end of input";
  size_t offset = token && token->text >= ctx->text ? size_t(token->text - ctx->text) : ctx->length;
  if (offset > ctx->length) offset = ctx->length;
  int32_t line = 1;
  size_t lastFeed = std::string::npos;
  for (size_t i = 0; i < offset; ++i) {
    if (ctx->text[i] == '\n') {
      ++line;
      lastFeed = i;
    }
  }
  int32_t character = int32_t(lastFeed == std::string::npos ? offset + 1 : offset - lastFeed);
  char message[512];
  snprintf(message, sizeof message, "Invalid token in menu: [%.400s] on line %d, character %d", text.c_str(), line,
           character);
  LogError("%s", message);
  if (ctx->debugMode) ShowMessageBox("Menu Error", message);
}

}  // namespace vortan::ui
