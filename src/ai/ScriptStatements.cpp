// Compiling one trigger statement and one action statement by the shape of its signature.
#include <algorithm>
#include <string>

#include "ai/ScriptCompiler.h"
#include "ai/ScriptCompilerText.h"

using namespace vortan::script_text;

namespace {

// Cuts an argument text at commas from the left. A trigger's text still
// ends in its closing bracket, which the last argument drops; an action's
// bracket is removed before cutting.
struct ArgumentCutter {
  std::string_view rest;
  bool dropBracket;

  std::string_view Next() {
    // Each call takes the text up to the next comma and leaves the rest behind, so the calls must
    // follow the order of the arguments: from "[PC],5)" Next gives "[PC]" and leaves "5)".
    std::string_view a = CScriptCompiler::TextBefore(rest, ',');
    rest = CScriptCompiler::TextAfter(rest, ',');
    return a;
  }
  std::string_view Last() {
    // Takes all that is left, further commas included, and does not advance, so it must be the
    // final cut. The last character is dropped without a look at what it is: "5)" gives "5", and
    // ")" from empty brackets gives an empty argument.
    std::string_view a = rest;
    if (dropBracket && !a.empty()) a.remove_suffix(1);
    return a;
  }
};

// The strings of the shapes S,S,O, S,S,S and S,S,S,O: the first from the
// whole argument text, each later one after the next double quote that
// follows the comma after the previous string; Tail is what follows the
// comma after the last string read.
struct QuotedReader {
  std::string_view text;
  size_t pos = 0;  // just past the previous string's closing quote

  std::string_view First() {
    if (text.empty()) {
      pos = 0;
      return {};
    }
    // Position 0 is taken to be the opening quote and is skipped unchecked. In "ab","c,d",[PC] the
    // first string runs from 1 to the quote at 3, and pos becomes 4.
    return Until(1);
  }
  std::string_view Later() {
    // Searching from pos, past the closing quote, keeps commas inside earlier strings from
    // counting as separators. In the same example the comma at 4 and the quote at 5 lead to c,d
    // with its comma intact, and pos moves to 10.
    const size_t comma = text.find(',', pos);
    if (comma == std::string_view::npos) return Exhausted();
    const size_t quote = text.find('"', comma + 1);
    if (quote == std::string_view::npos) return Exhausted();
    return Until(quote + 1);
  }
  std::string_view Tail() const {
    // Unlike Later this needs no quote, since an object follows: from pos 10 it returns [PC]. It
    // does not move pos, so it belongs after the last Later.
    const size_t comma = text.find(',', pos);
    return comma == std::string_view::npos ? std::string_view() : text.substr(comma + 1);
  }

 private:
  std::string_view Exhausted() {
    // Moving pos to the end makes the following Later calls and Tail find no comma, so one missing
    // string leaves everything after it empty.
    pos = text.size();
    return {};
  }
  std::string_view Until(size_t start) {
    const size_t close = text.find('"', start);
    if (close == std::string_view::npos) {
      pos = text.size();
      return text.substr(start);
    }
    pos = close + 1;
    return text.substr(start, close - start);
  }
};

int32_t CountCommas(std::string_view line) { return int32_t(std::count(line.begin(), line.end(), ',')); }

std::string Joined(std::string_view a, std::string_view b) {
  std::string s(a);
  s.append(b);
  return s;
}

}  // namespace

// Builds one trigger from a statement such as !Name(args) and adds it to the current condition. A
// path that leaves early adds nothing, while one that only reports an error and breaks out of the
// switch still adds its trigger.
void CScriptCompiler::ParseTrigger(std::string_view line) {
  bool negated = false;
  if (!line.empty() && line.front() == '!') {
    negated = true;
    // The mark must go before the name is cut, or it would be looked up as part of the name. Only
    // one is taken.
    line.remove_prefix(1);
  }
  const std::string_view name = TextBefore(line, '(');
  const std::string_view arguments = TextAfter(line, '(');
  if (name.empty()) {
    ReportError("Invalid trigger: No Opening bracket '('");
    return;
  }
  const int16_t id = GetTriggerId(name);
  // signature is a view into this text and the lambdas below read it, so the string has to stay
  // alive in a local until the end.
  const CString signatureText = GetIdsEntryText(m_idsTrigger, name);
  const std::string_view signature = View(signatureText);
  if (id < 0) return;
  if (arguments.empty()) {
    ReportError("Invalid trigger: Nothing after opening bracket '('");
    return;
  }
  int32_t count = 0;
  const uint16_t shape = ClassifySignature(signature, count);
  // A count of -1 switches the check off. Otherwise n parameters need n - 1 commas: three
  // parameters with one comma warn of too few. A warning does not stop the parse.
  if (count != -1) {
    const int32_t commas = CountCommas(line);
    if ((count > 0 && commas > count - 1) || (count == 0 && commas > 0))
      ReportError(Joined("Warning: Too many parameters:", line));
    else if (count > 0 && commas < count - 1)
      ReportError(Joined("Warning: Too few parameters:", line));
  }

  CScriptTrigger trigger(uint16_t(id), 0);
  trigger.m_flags = negated ? 1 : 0;
  auto list = [&](int n) { return GetIdsListName(GetParameter(signature, n)); };
  auto value = [&](std::string_view a, int n) { return ParseIdsValue(a, list(n)); };
  static const char* const kMissing[4] = {"Missing First Parameter", "Missing Second Parameter",
                                          "Missing Third Parameter", "Missing Fourth Parameter"};
  // Each argument that must not be empty, checked in order before any is read.
  auto missing = [&](std::initializer_list<std::pair<std::string_view, int>> checks) {
    // Stops at the first empty argument, so a statement gets one such message, and the caller
    // returns without adding the trigger.
    for (const auto& [a, which] : checks) {
      if (a.empty()) {
        ReportError(kMissing[which]);
        return true;
      }
    }
    return false;
  };
  // Softer than missing: the empty string is reported, but the trigger can still be filled and
  // added.
  auto mustSpecify = [&](std::string_view a, const char* message) {
    if (a.empty()) ReportError(message);
  };
  ArgumentCutter cut{arguments, true};

  switch (shape) {
    case 5:
      break;
    case 4: {  // O
      const std::string_view a1 = cut.Last();
      // Empty brackets leave an empty argument here, so a trigger of this shape without an object
      // is dropped. ParseAction accepts the same case.
      if (missing({{a1, 0}})) return;
      trigger.m_object = ParseObject(a1);
      break;
    }
    case 6: {  // I
      const std::string_view a1 = cut.Last();
      if (missing({{a1, 0}})) return;
      trigger.m_param1 = value(a1, 1);
      break;
    }
    case 9: {  // O,I
      // The declarators of one declaration are initialised left to right, which keeps the cuts in
      // argument order. Written as arguments of one call they would have no fixed order.
      const std::string_view a1 = cut.Next(), a2 = cut.Last();
      if (missing({{a1, 0}, {a2, 1}})) return;
      trigger.m_object = ParseObject(a1);
      trigger.m_param1 = value(a2, 2);
      break;
    }
    case 14: {  // I,I
      const std::string_view a1 = cut.Next(), a2 = cut.Last();
      if (missing({{a1, 0}, {a2, 1}})) return;
      trigger.m_param1 = value(a1, 1);
      trigger.m_param2 = value(a2, 2);
      break;
    }
    case 36: {  // I,I,I
      const std::string_view a1 = cut.Next(), a2 = cut.Next(), a3 = cut.Last();
      if (missing({{a1, 0}, {a2, 1}, {a3, 2}})) return;
      trigger.m_param1 = value(a1, 1);
      trigger.m_param2 = value(a2, 2);
      trigger.m_param3 = value(a3, 3);
      break;
    }
    case 19: {  // O,I,I
      const std::string_view a1 = cut.Next(), a2 = cut.Next(), a3 = cut.Last();
      if (missing({{a1, 0}, {a2, 1}, {a3, 2}})) return;
      trigger.m_object = ParseObject(a1);
      trigger.m_param1 = value(a2, 2);
      trigger.m_param2 = value(a3, 3);
      break;
    }
    case 31: {  // O,I,I,I
      const std::string_view a1 = cut.Next(), a2 = cut.Next(), a3 = cut.Next(), a4 = cut.Last();
      if (missing({{a1, 0}, {a2, 1}, {a3, 2}, {a4, 3}})) return;
      trigger.m_object = ParseObject(a1);
      trigger.m_param1 = value(a2, 2);
      trigger.m_param2 = value(a3, 3);
      trigger.m_param3 = value(a4, 4);
      break;
    }
    case 11:  // S, read from the whole text so it may hold commas
      trigger.m_string1 = Make(StringArgument(arguments));
      break;
    case 12: {  // S,I
      const std::string_view a1 = cut.Next(), a2 = cut.Last();
      mustSpecify(a1, "Must specify first name");
      trigger.m_string1 = Make(StringArgument(a1));
      trigger.m_param1 = value(a2, 2);
      break;
    }
    case 15: {  // S,O
      const std::string_view whole = StringArgument(arguments);
      cut.Next();
      const std::string_view a2 = cut.Last();
      if (missing({{a2, 0}})) return;
      trigger.m_string1 = Make(whole);
      trigger.m_object = ParseObject(a2);
      break;
    }
    case 22: {  // S,O,I
      const std::string_view whole = StringArgument(arguments);
      cut.Next();
      const std::string_view a2 = cut.Next(), a3 = cut.Last();
      if (missing({{a2, 0}})) return;
      trigger.m_string1 = Make(whole);
      trigger.m_object = ParseObject(a2);
      trigger.m_param1 = value(a3, 3);
      break;
    }
    case 18: {  // S,S
      const std::string_view a1 = cut.Next(), a2 = cut.Last();
      mustSpecify(a1, "Must specify first name");
      mustSpecify(a2, "Must specify second name");
      trigger.m_string1 = Make(StringArgument(a1));
      trigger.m_string2 = Make(StringArgument(a2));
      break;
    }
    case 13:    // S,S,I as name and area
    case 34: {  // S,S,I
      const std::string_view a1 = cut.Next(), a2 = cut.Next(), a3 = cut.Last();
      mustSpecify(a1, "Must specify first name");
      mustSpecify(a2, "Must specify second name");
      if (shape == 13) {
        // The area is the second argument but comes first in the result: a name read as Key and an
        // area read as AR0100 give AR0100Key. m_string2 is not set.
        trigger.m_string1 = Make(Joined(StringArgument(a2), StringArgument(a1)));
      } else {
        trigger.m_string1 = Make(StringArgument(a1));
        trigger.m_string2 = Make(StringArgument(a2));
      }
      trigger.m_param1 = value(a3, 3);
      break;
    }
    case 33:    // S,S,I,I as name and area
    case 35: {  // S,S,I,I
      const std::string_view a1 = cut.Next(), a2 = cut.Next(), a3 = cut.Next(), a4 = cut.Last();
      mustSpecify(a1, "Must specify first name");
      mustSpecify(a2, "Must specify second name");
      if (missing({{a4, 3}})) return;
      if (shape == 33) {
        trigger.m_string1 = Make(Joined(StringArgument(a2), StringArgument(a1)));
      } else {
        trigger.m_string1 = Make(StringArgument(a1));
        trigger.m_string2 = Make(StringArgument(a2));
      }
      trigger.m_param1 = value(a3, 3);
      trigger.m_param2 = value(a4, 4);
      break;
    }
    default:
      ReportError("Parser Error: Unknown statement");
      break;
  }
  // Without a current condition the statement has still been checked and its errors reported, but
  // the trigger goes nowhere.
  if (m_pCondition) m_pCondition->AddTrigger(trigger);
}

// The result takes one of several forms: a default action when the depth or the name fails, one
// with only the id when arguments are lacking, one built from 65535 by missingFirst, or the full
// action. Shape 10 calls back into this method for its inner action.
CScriptAction CScriptCompiler::ParseAction(std::string_view line) {
  if (m_nActionDepth >= kMaxNesting) {
    ReportError("Too many nested actions.");
    return CScriptAction();
  }
  // Counts this call until it ends, by whichever return; without the destructor each statement
  // would use up depth for good. The limit is tested before the guard exists, so a refused call
  // changes nothing.
  struct DepthGuard {
    int& depth;
    explicit DepthGuard(int& d) : depth(d) { ++depth; }
    ~DepthGuard() { --depth; }
  } guard(m_nActionDepth);

  const std::string_view name = TextBefore(line, '(');
  if (name.empty()) {
    ReportError("Invalid action: No Opening bracket '('");
    return CScriptAction();
  }
  const int16_t id = GetActionId(name);
  const CString signatureText = GetIdsEntryText(m_idsAction, name);
  const std::string_view signature = View(signatureText);
  if (id < 0) return CScriptAction();
  CScriptAction idOnly;
  idOnly.m_id = uint16_t(id);
  std::string_view arguments = TextAfter(line, '(');
  if (arguments.empty()) {
    ReportError("Invalid action: Nothing after opening bracket '('");
    return idOnly;
  }
  // Exactly one bracket is dropped per level, which nested actions rely on. The arguments of
  // Outer([PC],Inner(1)) are "[PC],Inner(1))"; they become "[PC],Inner(1)", and the inner call
  // then removes its own bracket. The test above ensures there is a character to remove.
  arguments.remove_suffix(1);

  int32_t count = 0;
  uint16_t shape = ClassifySignature(signature, count);
  if (count != -1) {
    const int32_t commas = CountCommas(line);
    if ((count > 0 && commas > count - 1) || (count == 0 && commas > 0))
      ReportError(Joined("Warning: Too many parameters:", line));
    else if (count > 0 && commas < count - 1)
      ReportError(Joined("Warning: Too few parameters:", line));
  }

  // Working values, written into the action once the statement is read.
  CScriptObjectSpec target = CScriptObjectSpec::ANYONE, target2 = CScriptObjectSpec::ANYONE;
  int32_t n1 = 0, n2 = 0, n3 = 0;
  CPoint point(0, 0);
  std::string text1, text2, text3;
  bool scoped = false;

  auto list = [&](int n) { return GetIdsListName(GetParameter(signature, n)); };
  auto value = [&](std::string_view a, int n) { return ParseIdsValue(a, list(n)); };
  // Its callers return idOnly, so a known action with an empty required argument keeps its id but
  // none of its other arguments.
  auto tooFew = [&](std::initializer_list<std::string_view> arguments) {
    for (std::string_view a : arguments) {
      if (a.empty()) {
        ReportError("Too few Parameters");
        return true;
      }
    }
    return false;
  };
  auto mustSpecify = [&](std::string_view a, const char* message) {
    if (a.empty()) ReportError(message);
  };
  // Used where an object is missing: the result does not keep the action's id, unlike the idOnly
  // that follows tooFew.
  auto missingFirst = [&](const char* message) {
    ReportError(message);
    return CScriptAction(65535, CPoint(-1, -1), 0, -1);
  };
  auto str = [](std::string_view a) { return std::string(StringArgument(a)); };
  ArgumentCutter cut{arguments, false};

  switch (shape) {
    case 5:
      break;
    case 1:  // P
      point = ParsePoint(cut.Last());
      break;
    case 2: {  // P,I
      const std::string_view a1 = cut.Next(), a2 = cut.Last();
      if (tooFew({a1})) return idOnly;
      point = ParsePoint(a1);
      n1 = value(a2, 2);
      break;
    }
    case 32: {  // P,I,I
      const std::string_view a1 = cut.Next(), a2 = cut.Next(), a3 = cut.Last();
      if (tooFew({a1, a2, a3})) return idOnly;
      point = ParsePoint(a1);
      n1 = value(a2, 2);
      n2 = value(a3, 3);
      break;
    }
    case 4:  // O: empty brackets target the object itself
      target = ParseObject(cut.Last());
      break;
    case 8: {  // O,O
      const std::string_view a1 = cut.Next(), a2 = cut.Last();
      if (tooFew({a1, a2})) return idOnly;
      target = ParseObject(a1);
      target2 = ParseObject(a2);
      break;
    }
    case 7: {  // O,P
      const std::string_view a1 = cut.Next(), a2 = cut.Last();
      if (tooFew({a1, a2})) return idOnly;
      target = ParseObject(a1);
      point = ParsePoint(a2);
      break;
    }
    case 9: {  // O,I
      const std::string_view a1 = cut.Next(), a2 = cut.Last();
      if (tooFew({a1, a2})) return idOnly;
      target = ParseObject(a1);
      n1 = value(a2, 2);
      break;
    }
    case 3: {  // O,I,O
      const std::string_view a1 = cut.Next(), a2 = cut.Next(), a3 = cut.Last();
      if (tooFew({a1, a2, a3})) return idOnly;
      target = ParseObject(a1);
      n1 = value(a2, 2);
      target2 = ParseObject(a3);
      break;
    }
    case 19: {  // O,I,I
      const std::string_view a1 = cut.Next(), a2 = cut.Next(), a3 = cut.Last();
      if (tooFew({a1, a2, a3})) return idOnly;
      target = ParseObject(a1);
      n1 = value(a2, 2);
      n2 = value(a3, 3);
      break;
    }
    case 31: {  // O,I,I,I
      const std::string_view a1 = cut.Next(), a2 = cut.Next(), a3 = cut.Next(), a4 = cut.Last();
      if (tooFew({a1, a2, a3, a4})) return idOnly;
      target = ParseObject(a1);
      n1 = value(a2, 2);
      n2 = value(a3, 3);
      n3 = value(a4, 4);
      break;
    }
    case 10: {  // O,A: the inner action is everything after the first comma
      const std::string_view a1 = cut.Next(), a2 = cut.Last();
      if (tooFew({a1, a2})) return idOnly;
      const CScriptObjectSpec actor = ParseObject(a1);
      // The inner text is a complete statement, so it is parsed by the same rules and under the
      // same depth limit. Its result replaces the outer action, whose id is dropped. When two
      // statements of this shape are nested, the outer one's actor is written last and wins.
      CScriptAction inner = ParseAction(a2);
      inner.m_actor = actor;
      return inner;
    }
    case 39: {  // O,S
      const std::string_view a1 = cut.Next(), a2 = cut.Last();
      if (a1.empty()) return missingFirst("Missing First Param");
      mustSpecify(a2, "Must specify first name");
      target = ParseObject(a1);
      text1 = str(a2);
      break;
    }
    case 6:  // I
      n1 = value(cut.Last(), 1);
      break;
    case 14: {  // I,I
      const std::string_view a1 = cut.Next(), a2 = cut.Last();
      if (tooFew({a1, a2})) return idOnly;
      n1 = value(a1, 1);
      n2 = value(a2, 2);
      break;
    }
    case 36: {  // I,I,I
      const std::string_view a1 = cut.Next(), a2 = cut.Next(), a3 = cut.Last();
      if (tooFew({a1, a2, a3})) return idOnly;
      n1 = value(a1, 1);
      n2 = value(a2, 2);
      n3 = value(a3, 3);
      break;
    }
    case 11:  // S
      text1 = str(arguments);
      break;
    case 12:    // S,I
    case 20:    // S,I,I
    case 21: {  // S,I,I,I
      const int numbers = shape == 12 ? 1 : shape == 20 ? 2 : 3;
      const std::string_view a1 = cut.Next();
      std::string_view a[3];
      // The final number comes from Last, those before it from Next. Below, number i is signature
      // parameter i + 2, because the string is parameter 1: for shape 20, n1 uses parameter 2 and
      // n2 parameter 3.
      for (int i = 0; i < numbers; ++i) a[i] = i + 1 == numbers ? cut.Last() : cut.Next();
      mustSpecify(a1, "Must specify file name");
      text1 = str(a1);
      int32_t* out[3] = {&n1, &n2, &n3};
      for (int i = 0; i < numbers; ++i) *out[i] = value(a[i], i + 2);
      break;
    }
    case 16: {  // S,P
      const std::string_view a1 = cut.Next(), a2 = cut.Last();
      if (tooFew({a1, a2})) return idOnly;
      text1 = str(a1);
      point = ParsePoint(a2);
      break;
    }
    case 17: {  // S,P,I
      const std::string_view a1 = cut.Next(), a2 = cut.Next(), a3 = cut.Last();
      if (tooFew({a1, a2})) return idOnly;
      text1 = str(a1);
      point = ParsePoint(a2);
      n1 = value(a3, 3);
      break;
    }
    case 15:    // S,O
    case 22:    // S,O,I
    case 23:    // S,O,I,I
    case 24:    // S,O,I,I,I
    case 27: {  // S,O,P
      // The point of shape 27 counts as one further argument. Shape 23 has two, which become n1
      // and n2 with the lists of parameters 3 and 4.
      const int more = shape == 15 ? 0 : shape == 22 || shape == 27 ? 1 : shape == 23 ? 2 : 3;
      const std::string_view a1 = cut.Next();
      const std::string_view a2 = more == 0 ? cut.Last() : cut.Next();
      std::string_view a[3];
      for (int i = 0; i < more; ++i) a[i] = i + 1 == more ? cut.Last() : cut.Next();
      mustSpecify(a1, "Must specify file name");
      if (tooFew({a2})) return idOnly;
      text1 = str(a1);
      target = ParseObject(a2);
      if (shape == 27) {
        point = ParsePoint(a[0]);
      } else {
        int32_t* out[3] = {&n1, &n2, &n3};
        for (int i = 0; i < more; ++i) *out[i] = value(a[i], i + 3);
      }
      break;
    }
    case 18: {  // S,S; the action 297 joins them as scope and name
      const std::string_view a1 = cut.Next(), a2 = cut.Last();
      mustSpecify(a1, "Must specify first name");
      mustSpecify(a2, "Must specify second name");
      // For this id the second string goes in front of the first and text2 stays empty; other
      // actions of the shape keep the two apart.
      if (id == 297) {
        text1 = str(a2) + str(a1);
      } else {
        text1 = str(a1);
        text2 = str(a2);
      }
      break;
    }
    case 13:    // S,S,I as name and area
    case 34:    // S,S,I
    case 33:    // S,S,I,I as name and area
    case 35:    // S,S,I,I
    case 37:    // S,S,I,I,I as name and area
    case 40: {  // S,S,I,I,I
      const int numbers = (shape == 13 || shape == 34) ? 1 : (shape == 33 || shape == 35) ? 2 : 3;
      const std::string_view a1 = cut.Next(), a2 = cut.Next();
      std::string_view a[3];
      for (int i = 0; i < numbers; ++i) a[i] = i + 1 == numbers ? cut.Last() : cut.Next();
      mustSpecify(a1, "Must specify first name");
      mustSpecify(a2, "Must specify second name");
      // Numbers the shape lacks are left empty in a, so each test must be guarded by the count;
      // unguarded, shapes 13 and 34 would end here with idOnly.
      if (numbers >= 2 && tooFew({a[1]})) return idOnly;
      if (numbers == 3 && tooFew({a[2]})) return idOnly;
      if (shape == 13 || shape == 33 || shape == 37) {
        text1 = str(a2) + str(a1);
      } else {
        text1 = str(a1);
        text2 = str(a2);
      }
      int32_t* out[3] = {&n1, &n2, &n3};
      for (int i = 0; i < numbers; ++i) *out[i] = value(a[i], i + 3);
      break;
    }
    case 26:    // S,S,P
    case 25: {  // S,S,P,I
      const std::string_view a1 = cut.Next(), a2 = cut.Next();
      std::string_view a3 = shape == 26 ? cut.Last() : cut.Next();
      const std::string_view a4 = shape == 25 ? cut.Last() : std::string_view();
      if (tooFew({a1, a2, a3})) return idOnly;
      if (shape == 26) {
        // Last takes everything left, so whatever follows the first closing bracket is cut away:
        // "[10.20],5" becomes "[10.20]". Shape 25 needs that remainder as its number and cuts at
        // the comma instead.
        const size_t close = a3.find(']');
        if (close != std::string_view::npos) a3 = a3.substr(0, close + 1);
      }
      text1 = str(a1);
      text2 = str(a2);
      point = ParsePoint(a3);
      if (shape == 25) n1 = value(a4, 4);
      break;
    }
    case 28:    // S,S,O
    case 30:    // S,S,S
    case 29: {  // S,S,S,O
      // The plain cutter would split a string at a comma inside its quotes; this reader goes by
      // the quotes.
      QuotedReader quoted{arguments};
      text1 = quoted.First();
      text2 = quoted.Later();
      if (shape != 28) {
        text3 = quoted.Later();
        scoped = true;
      }
      if (shape != 30) {
        const std::string_view last = quoted.Tail();
        if (last.empty()) return missingFirst("Missing First Parameter");
        target = ParseObject(last);
      }
      break;
    }
    case 41: {  // S,S,S,S followed by a number: two scoped names
      const std::string_view a1 = cut.Next(), a2 = cut.Next(), a3 = cut.Next(), a4 = cut.Next(), a5 = cut.Last();
      mustSpecify(a1, "Must specify first name");
      mustSpecify(a2, "Must specify first area");
      mustSpecify(a3, "Must specify second name");
      mustSpecify(a4, "Must specify second area");
      // Each area stands after its name in the statement but before it in the stored text.
      text1 = str(a2) + str(a1);
      text2 = str(a4) + str(a3);
      n1 = value(a5, 5);
      break;
    }
    default:
      ReportError(Joined("Unknown Action:", name));
      break;
  }

  CScriptAction action;
  action.m_id = uint16_t(id);
  action.m_target = target;
  action.m_target2 = target2;
  action.m_number1 = n1;
  action.m_number2 = n2;
  action.m_number3 = n3;
  action.m_point = point;
  if (scoped) {
    // The scope takes exactly six characters, cut or padded, so the name starts at index 6. With
    // text1 "Door", a text2 of "AR01" gives "AR01  Door" and "GLOBALS" gives "GLOBALDoor". The
    // shapes that join their strings inside the switch do no padding.
    std::string scope = text2.substr(0, 6);
    scope.resize(6, ' ');
    action.m_string1 = Make(scope + text1);
    action.m_string2 = Make(text3);
  } else {
    action.m_string1 = Make(text1);
    action.m_string2 = Make(text2);
  }
  return action;
}
