#!/usr/bin/env python3
"""Turns the tolua generator's output into the binding module's source.

Two rewrites, and the build stops when either cannot be done:
- every generated function that HandWritten.cpp defines under the same name
  loses its generated body and keeps only a declaration, so the module
  registers the hand-written one in the generated place;
- every C cast of a Lua number to an integer type becomes a call of the
  module's defined conversions (a cast of an out-of-range double is
  undefined behaviour); a cast to a type the conversions do not cover fails.
"""
import re
import sys

CONVERSIONS = {
    "int": "vortan::bind::ToI32",
    "unsigned int": "vortan::bind::ToU32",
    "short": "vortan::bind::ToI16",
    "unsigned short": "vortan::bind::ToU16",
    "unsigned char": "vortan::bind::ToU8",
    "double": "vortan::bind::ToDouble",
    "lua_Number": "vortan::bind::ToDouble",
}


def main():
    generated, handwritten, output = sys.argv[1:4]
    text = open(generated, encoding="utf-8").read()
    hand = open(handwritten, encoding="utf-8").read()

    names = re.findall(r"^int (tolua_\w+)\(lua_State\* tolua_S\)", hand, re.M)
    # The names its two tables of members make.
    names += ["tolua_VortanLUA_CVortanKestra_%s00" % n for n in re.findall(r"^VORTAN_SCREEN_GETTER\((\w+),", hand, re.M)]
    names += ["tolua_VortanLUA_%s_%s00" % m for m in re.findall(r"^VORTAN_METHOD\((\w+), (\w+),", hand, re.M)]
    for field in re.findall(r"^  X\((\w+),", hand, re.M):
        names += ["tolua_get_CGameOptions_CGameOptions_" + field, "tolua_set_CGameOptions_CGameOptions_" + field]
    for name in names:
        pattern = re.compile(r"static int " + re.escape(name) + r"\s*\(lua_State\* tolua_S\)\n\{.*?\n\}\n", re.S)
        text, count = pattern.subn("int " + name + "(lua_State* tolua_S);  // HandWritten.cpp\n", text)
        if count != 1:
            sys.exit("tolua_post: %s is not a generated function (%d matches)" % (name, count))

    # The screens and the game receive a nil text as "" (ToText).
    def texts(match):
        return re.sub(r"\(\(const char\*\)\s*tolua_tostring\(tolua_S,(\d+),0\)\)",
                      r"vortan::bind::ToText(tolua_S,\1)", match.group(0))
    text = re.sub(r"static int tolua_VortanLUA_(?:CScreen|CMerGame)\w*\(lua_State\* tolua_S\)\n\{.*?\n\}\n", texts, text,
                  flags=re.S)

    def convert(match):
        kind = " ".join(match.group(1).split())
        function = CONVERSIONS.get(kind)
        if function is None:
            sys.exit("tolua_post: no defined conversion of a Lua number to '%s'" % kind)
        return "%s(tolua_S,%s,%s)" % (function, match.group(2), match.group(3))

    text = re.sub(r"\(\(([A-Za-z_ ]+?)\)\s*tolua_tonumber\(tolua_S,(\d+),([^()]*)\)\)", convert, text)
    if "tolua_tonumber" in text:
        sys.exit("tolua_post: a Lua number is still read without a defined conversion")
    # The generator's own declaration of a run-time function it never calls here.
    text = re.sub(r"#ifdef __cplusplus\n extern \"C\" int tolua_bnd_takeownership.*?#endif\n", "", text, flags=re.S)
    open(output, "w", encoding="utf-8").write("// Generated from VortanLUA.pkg by tolua and tolua_post.py: do not edit.\n" + text)


if __name__ == "__main__":
    main()
