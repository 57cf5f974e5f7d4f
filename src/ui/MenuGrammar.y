// The .menu grammar: lemon makes the table-driven parser from it at build time; the actions build the menus.
%include {
#include <cassert>
#include <cstdint>
#include "ui/MenuBuilder.h"
#include "ui/MenuParser.h"
#include "ui/MenuTable.h"
using namespace vortan::ui;
}
%name MenuLemon
%token_prefix TK_
%token_type {MenuToken*}
%extra_argument {MenuParseContext* ctx}
%stack_size 100
%stack_overflow { }
%syntax_error { MenuSyntaxError(ctx, yymajor, yyminor); }
%start_symbol file

%token MENU LBRACE RBRACE NAME STRING PANEL STATE MODAL OPACITY GREYSCALE.
%token ONOPEN ONCLOSE OFFSET ALIGN ENABLED IGNOREESC SIZE LABEL TEXT BUTTON.
%token LIST EDIT MOVIE SLIDER HANDLE SLOT MAP TEMPLATE AREA PAD.
%token RECTANGLE LUA LEFT TOP RIGHT BOTTOM CENTER POINT USEFONTZOOM FONT.
%token COLOR UPPER LOWER SHADOW HIGHLIGHT BAM FRAME SEQUENCE SEQUENCEONCE SCALETOCLIP.
%token USEALPHA TOOLTIP FORCE POSITION GLOW PULSE ACTION ACTIONDBL ACTIONALT ACTIONDRAG.
%token ACTIONENTER ACTIONEXIT ACTIONUPDATE ACTIONSIMPLEDRAG ACTIONSIMPLEDROP ACTIONHOLD ACTIONSCROLL IGNOREEVENTS SUBTITLE BACKGROUND.
%token MOSAIC RESPECTCLIPPING ROWHEIGHT ROWWIDTH DYNAMIC ROWBACKGROUND TABLE SCROLLBAR FUNC RESPECTCONSTRAINTS.
%token CLUNKYSCROLL HIDE VAR MAXLINES MAXCHARS TOGGLE SOUND ON CLICKABLE UNUSED90.
%token LOOP QUEUEDMOVIE SLIDERBACKGROUND SETTINGS HIGHLIGHTGROUP HIDEHIGHLIGHT ICON COUNT USAGES TINT.
%token STYLE SLOTINFO SPELLINFO MEMORIZEDSPELLINFO PORTRAIT PAPERDOLL PROGRESSBAR FULL BITMAP RES.
%token ENCUMBRANCE AREAMAP WORLDMAP PALETTE COLORDISPLAY FRAMETIMES ACTIONBAR FILL PLACEHOLDER SEPERATOR.
%token USEOVERLAYTINT OVERLAYTINT COLUMN WIDTH NUMBER MINUS SKIPRESET UNUSED128.

%type number {MenuToken*}
%type value {UiValue*}
%type colour {UiValue*}
%type align {int32_t}
%type item {UiItem*}
%type items {ItemList}
%type column {UiColumn*}
%type columns {ColumnList}

file ::= menus.
menus ::= menu.
menus ::= menus menu.

menu ::= MENU(M) LBRACE menu_attributes items(I) RBRACE. { FinishMenu(I.first, int32_t(M->text - ctx->text)); }
menu_attributes ::= menu_attribute.
menu_attributes ::= menu_attributes menu_attribute.

menu_attribute ::= NAME STRING(S). { MenuUnderConstruction().name = PoolText(TokenView(S)); }
menu_attribute ::= PANEL number(N). { MenuUnderConstruction().panel = N->value; }
menu_attribute ::= STATE number(N). { MenuUnderConstruction().state = N->value; }
menu_attribute ::= MODAL. { MenuUnderConstruction().modal = IntValue(1); }
menu_attribute ::= MODAL value(V). { MenuUnderConstruction().modal = V; }
menu_attribute ::= OPACITY value(V). { MenuUnderConstruction().opacity = V; }
menu_attribute ::= GREYSCALE value(V). { MenuUnderConstruction().greyscale = V; }
menu_attribute ::= ONOPEN STRING(S). { MenuUnderConstruction().onOpen = CompileLuaFunction("onopen", TokenView(S), false); }
menu_attribute ::= ONCLOSE STRING(S). { MenuUnderConstruction().onClose = CompileLuaFunction("onclose", TokenView(S), false); }
menu_attribute ::= OFFSET number(X) number(Y). { MenuUnderConstruction().offsetX = X->value; MenuUnderConstruction().offsetY = Y->value; }
menu_attribute ::= ALIGN align(H) align(V). { MenuUnderConstruction().alignH = H; MenuUnderConstruction().alignV = V; }
menu_attribute ::= ENABLED STRING(S). { MenuUnderConstruction().enabled = CompileLuaFunction("enabled", TokenView(S), true); }
menu_attribute ::= IGNOREESC. { MenuUnderConstruction().ignoreEsc = 1; }
menu_attribute ::= SIZE number(W) number(H). { MenuUnderConstruction().width = W->value; MenuUnderConstruction().height = H->value; }

items(A) ::= item(I). { A.first = I; A.last = I; }
items(A) ::= items(B) item(I). { A = B; if (I) { if (A.last) A.last->next = I; else A.first = I; A.last = I; } }

item(A) ::= LABEL LBRACE item_attributes RBRACE. { A = FinishItem(kLabel, nullptr); }
item(A) ::= TEXT LBRACE item_attributes RBRACE. { A = FinishItem(kText, nullptr); }
item(A) ::= BUTTON LBRACE item_attributes RBRACE. { A = FinishItem(kButton, nullptr); }
item(A) ::= EDIT LBRACE item_attributes RBRACE. { A = FinishItem(kEdit, nullptr); }
item(A) ::= MOVIE LBRACE item_attributes RBRACE. { A = FinishItem(kMovie, nullptr); }
item(A) ::= SLIDER LBRACE item_attributes RBRACE. { A = FinishItem(kSlider, nullptr); }
item(A) ::= HANDLE LBRACE item_attributes RBRACE. { A = FinishItem(kHandle, nullptr); }
item(A) ::= SLOT LBRACE item_attributes RBRACE. { A = FinishItem(kSlot, nullptr); }
item(A) ::= MAP LBRACE item_attributes RBRACE. { A = FinishItem(kMap, nullptr); }
item(A) ::= TEMPLATE LBRACE item_attributes RBRACE. { A = FinishItem(kTemplate, nullptr); }
item(A) ::= LIST LBRACE columns(C) item_attributes RBRACE. { A = FinishItem(kList, C.first); }

columns(A) ::= column(C). { A.first = C; A.last = C; }
columns(A) ::= columns(B) column(C). { A = B; A.last->next = C; A.last = C; }
column(A) ::= COLUMN LBRACE column_attributes items(I) RBRACE. { A = FinishColumn(I.first); }
column_attributes ::= column_attribute.
column_attributes ::= column_attributes column_attribute.
column_attribute ::= WIDTH value(V). { ColumnUnderConstruction().width = V; }

number(A) ::= NUMBER(T). { T->value = ParseNumberToken(T); T->numberStart = T->text; A = T; }
number(A) ::= MINUS(M) number(B). { A = B; A->value = -B->value; A->numberStart = M->text; }
value(A) ::= number(N). { A = IntValue(N->value); }
value(A) ::= STRING(S). { A = StringValue(TokenView(S)); }
value(A) ::= LUA STRING(S). { A = MakeLuaExprValue(TokenView(S), "variant"); }
align(A) ::= LEFT. { A = 0; }
align(A) ::= TOP. { A = 0; }
align(A) ::= RIGHT. { A = 1; }
align(A) ::= BOTTOM. { A = 1; }
align(A) ::= CENTER. { A = 2; }
colour(A) ::= value(V). { A = ColourFromValue(V); }
colour(A) ::= number(R) number(G) number(B) number(X). { A = ColourFromNumbers(R->value, G->value, B->value, X->value); }

item_attributes ::= item_attribute.
item_attributes ::= item_attributes item_attribute.
item_attribute ::= item(N). { ItemUnderConstruction().nested = N; }
item_attribute ::= AREA number(X) number(Y) number(W) number(H). { SetItemArea(ctx, X, Y, W, H); }
item_attribute ::= PAD number(L) number(T) number(R) number(B). { auto& i = ItemUnderConstruction(); i.padLeft = L->value; i.padTop = T->value; i.padRight = R->value; i.padBottom = B->value; }
item_attribute ::= SUBTITLE AREA number(X) number(Y) number(W) number(H). { auto& i = ItemUnderConstruction(); i.subtitleX = X->value; i.subtitleY = Y->value; i.subtitleWidth = W->value; i.subtitleHeight = H->value; }
item_attribute ::= SUBTITLE BACKGROUND number(R) number(G) number(B) number(X). { ItemUnderConstruction().subtitleBackground = uint32_t(ColourFromNumbers(R->value, G->value, B->value, X->value)->number); }
item_attribute ::= BITMAP AREA number(X) number(Y) number(W) number(H). { auto& i = ItemUnderConstruction(); i.bitmapX = X->value; i.bitmapY = Y->value; i.bitmapWidth = W->value; i.bitmapHeight = H->value; }
item_attribute ::= OVERLAYTINT number(R) number(G) number(B). { auto& i = ItemUnderConstruction(); i.overlayTintR = R->value; i.overlayTintG = G->value; i.overlayTintB = B->value; }
item_attribute ::= TEXT STRING(S). { ItemUnderConstruction().textKey = PoolText(TokenView(S)); ItemUnderConstruction().text = MakeTranslatedText(TokenView(S)); }
item_attribute ::= TEXT LUA STRING(S). { ItemUnderConstruction().text = MakeLuaExprValue(TokenView(S), "variant"); }
item_attribute ::= TEXT STYLE STRING(S). { ApplyTextStyle(TokenView(S)); }
item_attribute ::= TEXT ALIGN align(H) align(V). { ItemUnderConstruction().textAlignH = H; ItemUnderConstruction().textAlignV = V; }
item_attribute ::= ALIGN align(H) align(V). { ItemUnderConstruction().textAlignH = H; ItemUnderConstruction().textAlignV = V; }
item_attribute ::= SLOTINFO STRING(S). { ApplySlotInfo(TokenView(S)); }
item_attribute ::= SPELLINFO STRING(S). { ApplySpellInfo(TokenView(S), false); }
item_attribute ::= MEMORIZEDSPELLINFO STRING(S). { ApplySpellInfo(TokenView(S), true); }
item_attribute ::= PLACEHOLDER STRING(S). { ItemUnderConstruction().placeholder = MakeTranslatedText(TokenView(S)); }
item_attribute ::= HIDEHIGHLIGHT. { ItemUnderConstruction().highlightShown = 0; }
item_attribute ::= RECTANGLE number(N). { ItemUnderConstruction().rectangle = N->value < INT32_MAX ? N->value + 1 : N->value; }

item_attribute ::= TEXT POINT number(N). { ItemUnderConstruction().point = N->value; }
item_attribute ::= TEXT USEFONTZOOM number(N). { ItemUnderConstruction().useFontZoom = N->value; }
item_attribute ::= TOOLTIP POSITION number(N). { ItemUnderConstruction().tooltipPosition = N->value; }
item_attribute ::= ROWHEIGHT number(N). { ItemUnderConstruction().rowHeight = N->value; }
item_attribute ::= ROWWIDTH number(N). { ItemUnderConstruction().rowWidth = N->value; }
item_attribute ::= SCROLLBAR CLUNKYSCROLL number(N). { ItemUnderConstruction().clunkyScroll = N->value; }
item_attribute ::= MAXLINES number(N). { ItemUnderConstruction().maxLines = N->value; }
item_attribute ::= MAXCHARS number(N). { ItemUnderConstruction().maxChars = N->value; }
item_attribute ::= PALETTE number(N). { ItemUnderConstruction().palette = N->value; }
item_attribute ::= COLORDISPLAY number(N). { ItemUnderConstruction().colorDisplay = N->value; }
item_attribute ::= TEXT number(N). { ItemUnderConstruction().text = IntValue(N->value); }
item_attribute ::= TEXT FONT STRING(S). { ItemUnderConstruction().font = PoolText(TokenView(S)); }
item_attribute ::= NAME STRING(S). { ItemUnderConstruction().name = PoolText(TokenView(S)); }
item_attribute ::= SCROLLBAR STRING(S). { ItemUnderConstruction().scrollbar = PoolText(TokenView(S)); }
item_attribute ::= SCROLLBAR FUNC STRING(S). { ItemUnderConstruction().scrollbarFunc = PoolText(TokenView(S)); }
item_attribute ::= VAR STRING(S). { ItemUnderConstruction().var = PoolText(TokenView(S)); }
item_attribute ::= TOGGLE STRING(S). { ItemUnderConstruction().toggle = PoolText(TokenView(S)); }
item_attribute ::= SOUND STRING(S). { ItemUnderConstruction().sound = PoolText(TokenView(S)); }
item_attribute ::= ON STRING(S). { ItemUnderConstruction().on = PoolText(TokenView(S)); }
item_attribute ::= POSITION STRING(S). { ItemUnderConstruction().position = PoolText(TokenView(S)); }
item_attribute ::= SLIDERBACKGROUND STRING(S). { ItemUnderConstruction().sliderBackground = PoolText(TokenView(S)); }
item_attribute ::= HIGHLIGHTGROUP STRING(S). { ItemUnderConstruction().highlightGroup = PoolText(TokenView(S)); }
item_attribute ::= ACTION STRING(S). { ItemUnderConstruction().action = CompileLuaFunction("action", TokenView(S), false); }
item_attribute ::= ACTIONDBL STRING(S). { ItemUnderConstruction().actionDbl = CompileLuaFunction("actiondbl", TokenView(S), false); }
item_attribute ::= ACTIONALT STRING(S). { ItemUnderConstruction().actionAlt = CompileLuaFunction("actionalt", TokenView(S), false); }
item_attribute ::= ACTIONDRAG STRING(S). { ItemUnderConstruction().actionDrag = CompileLuaFunction("actiondrag", TokenView(S), true); }
item_attribute ::= ACTIONENTER STRING(S). { ItemUnderConstruction().actionEnter = CompileLuaFunction("actionenter", TokenView(S), false); }
item_attribute ::= ACTIONEXIT STRING(S). { ItemUnderConstruction().actionExit = CompileLuaFunction("actionexit", TokenView(S), false); }
item_attribute ::= ACTIONUPDATE STRING(S). { ItemUnderConstruction().actionUpdate = CompileLuaFunction("actionupdate", TokenView(S), false); }
item_attribute ::= ACTIONSIMPLEDRAG STRING(S). { ItemUnderConstruction().actionSimpleDrag = CompileLuaFunction("actionsimpledrag", TokenView(S), false); }
item_attribute ::= ACTIONSIMPLEDROP STRING(S). { ItemUnderConstruction().actionSimpleDrop = CompileLuaFunction("actionsimpledrop", TokenView(S), false); }
item_attribute ::= ACTIONHOLD STRING(S). { ItemUnderConstruction().actionHold = CompileLuaFunction("actionhold", TokenView(S), false); }
item_attribute ::= ACTIONSCROLL STRING(S). { ItemUnderConstruction().actionScroll = CompileLuaFunction("actionscroll", TokenView(S), false); }
item_attribute ::= ENABLED STRING(S). { ItemUnderConstruction().enabled = CompileLuaFunction("enabled", TokenView(S), true); }
item_attribute ::= TABLE STRING(S). { ItemUnderConstruction().table = CompileLuaFunction("table", TokenView(S), true); }
item_attribute ::= BITMAP RES STRING(S). { ItemUnderConstruction().bitmapRes = CompileLuaFunction("resname", TokenView(S), true); }
item_attribute ::= SEPERATOR STRING(S). { ItemUnderConstruction().seperator = CompileLuaFunction("seperator", TokenView(S), true); }
item_attribute ::= USEOVERLAYTINT STRING(S). { ItemUnderConstruction().useOverlayTint = CompileLuaFunction("useOverlayTint", TokenView(S), true); }
item_attribute ::= OPACITY value(V). { ItemUnderConstruction().opacity = V; }
item_attribute ::= TEXT SHADOW value(V). { ItemUnderConstruction().textShadow = V; }
item_attribute ::= TEXT HIGHLIGHT value(V). { ItemUnderConstruction().textHighlight = V; }
item_attribute ::= BAM value(V). { ItemUnderConstruction().bam = V; }
item_attribute ::= FRAME value(V). { ItemUnderConstruction().frame = V; }
item_attribute ::= SEQUENCE value(V). { ItemUnderConstruction().sequence = V; }
item_attribute ::= SEQUENCEONCE value(V). { ItemUnderConstruction().sequenceOnce = V; }
item_attribute ::= GREYSCALE value(V). { ItemUnderConstruction().greyscale = V; }
item_attribute ::= USEALPHA value(V). { ItemUnderConstruction().useAlpha = V; }
item_attribute ::= TOOLTIP value(V). { ItemUnderConstruction().tooltip = V; }
item_attribute ::= TOOLTIP FORCE value(V). { ItemUnderConstruction().tooltipForce = V; }
item_attribute ::= GLOW value(V). { ItemUnderConstruction().glow = V; }
item_attribute ::= PULSE value(V). { ItemUnderConstruction().pulse = V; }
item_attribute ::= MOSAIC value(V). { ItemUnderConstruction().mosaic = V; }
item_attribute ::= ROWBACKGROUND value(V). { ItemUnderConstruction().rowBackground = V; }
item_attribute ::= SCROLLBAR HIDE value(V). { ItemUnderConstruction().scrollbarHide = V; }
item_attribute ::= CLICKABLE value(V). { ItemUnderConstruction().clickable = V; }
item_attribute ::= QUEUEDMOVIE value(V). { ItemUnderConstruction().queuedMovie = V; }
item_attribute ::= SETTINGS value(V). { ItemUnderConstruction().settings = V; }
item_attribute ::= ICON value(V). { ItemUnderConstruction().icon = V; }
item_attribute ::= COUNT value(V). { ItemUnderConstruction().count = V; }
item_attribute ::= USAGES value(V). { ItemUnderConstruction().usages = V; }
item_attribute ::= HIGHLIGHT value(V). { ItemUnderConstruction().highlight = V; }
item_attribute ::= TINT value(V). { ItemUnderConstruction().tint = V; }
item_attribute ::= PORTRAIT value(V). { ItemUnderConstruction().portrait = V; }
item_attribute ::= PAPERDOLL value(V). { ItemUnderConstruction().paperdoll = V; }
item_attribute ::= PROGRESSBAR value(V). { ItemUnderConstruction().progressBar = V; }
item_attribute ::= BITMAP value(V). { ItemUnderConstruction().bitmap = V; }
item_attribute ::= RECTANGLE OPACITY value(V). { ItemUnderConstruction().rectangleOpacity = V; }
item_attribute ::= ACTIONBAR value(V). { ItemUnderConstruction().actionBar = V; }
item_attribute ::= TEXT COLOR colour(C). { ItemUnderConstruction().textColor = C; }
item_attribute ::= HIGHLIGHT COLOR colour(C). { ItemUnderConstruction().highlightColor = C; }
item_attribute ::= PROGRESSBAR COLOR colour(C). { ItemUnderConstruction().progressBarColor = C; }
item_attribute ::= PROGRESSBAR FULL colour(C). { ItemUnderConstruction().progressBarFullColor = C; }
item_attribute ::= FILL colour(C). { ItemUnderConstruction().fill = C; }
item_attribute ::= TEXT UPPER. { ItemUnderConstruction().upper = 1; }
item_attribute ::= TEXT LOWER. { ItemUnderConstruction().lower = 1; }
item_attribute ::= SCALETOCLIP. { ItemUnderConstruction().scaleToClip = 1; }
item_attribute ::= TOOLTIP FORCE TOP. { ItemUnderConstruction().tooltipForceTop = 1; }
item_attribute ::= IGNOREEVENTS. { ItemUnderConstruction().ignoreEvents = 1; }
item_attribute ::= RESPECTCLIPPING. { ItemUnderConstruction().respectClipping = 1; }
item_attribute ::= ROWHEIGHT DYNAMIC. { ItemUnderConstruction().dynamicRowHeight = 1; }
item_attribute ::= SCROLLBAR RESPECTCONSTRAINTS. { ItemUnderConstruction().respectConstraints = 1; }
item_attribute ::= SCROLLBAR SKIPRESET. { ItemUnderConstruction().skipReset = 1; }
item_attribute ::= LOOP. { ItemUnderConstruction().loop = 1; }
item_attribute ::= ENCUMBRANCE. { ItemUnderConstruction().encumbrance = 1; }
item_attribute ::= AREAMAP. { ItemUnderConstruction().mapKind = 1; }
item_attribute ::= WORLDMAP. { ItemUnderConstruction().mapKind = 2; }
item_attribute ::= FRAMETIMES. { ItemUnderConstruction().frameTimes = 1; }
