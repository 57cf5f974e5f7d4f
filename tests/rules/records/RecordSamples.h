// The generator JSON of the full item and of the spell that both the rule tests and the creature-side record tests build.
#pragma once

namespace vortan::testing {

// Every header field of an item at a value of its own, two abilities, effects.
inline constexpr const char* kFullItem = R"({"name": 101, "ident_name": 102, "replacement": "RING02", "flags": 3, "type": 20,
  "usability": 287454020, "anim": "SS", "min_level": 4, "min_str": 5, "min_str_bonus": 6, "min_int": 7,
  "min_dex": 8, "min_wis": 9, "min_con": 10, "min_cha": 11, "kit": [1, 2, 4, 8], "proficiency": 12,
  "price": 900, "max_stack": 1, "icon": "ISW1H01", "lore": 50, "ground_icon": "GSW1H01", "weight": 4,
  "desc": 201, "ident_desc": 202, "desc_picture": "DSW1H01", "enchantment": 2,
  "equip_effects": [{"opcode": 319, "power": 1, "special": 77, "timing": 2}, {"opcode": 1, "timing": 2}],
  "abilities": [{"type": 1, "school": 3, "secondary": 4, "max_charges": 5, "flags": 1024,
                 "effects": [{"opcode": 12, "save_bonus": 1}, {"opcode": 13}]},
                {"type": 0, "max_charges": 9, "effects": [{"opcode": 14}]}]})";

// A spell with every header field set, a casting effect and two abilities.
inline constexpr const char* kSpell = R"({"name": 301, "sound": "CAST01", "flags": 16384, "type": 1, "exclusion": 64,
  "casting_anim": 5, "school": 3, "secondary": 7, "level": 65539, "icon": "SPWI101B", "desc": 302,
  "casting_effects": [{"opcode": 200}],
  "abilities": [{"level": 1, "effects": [{"opcode": 12, "save_bonus": 0}, {"opcode": 13}]}, {"level": 5}]})";

}  // namespace vortan::testing
