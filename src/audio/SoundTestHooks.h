// The automation mode's sound calls: start a song, play an interface sound, report the song and its heard entry.
#pragma once

struct lua_State;

namespace vortan {

// Registers the sound test hooks in the program's Lua state; the automation
// mode's start calls it, so a normal run has none of them. Each logs its
// request with the milliseconds since the mixer opened its device, which is
// where an output driver that writes a file places the sound.
//   TestHook_StartSong(song, mode [, fromStart])  the mixer's StartSong.
//   TestHook_PlaySound(resource [, channel])      an interface sound played
//                    once and released when done (channel 5 by default).
//   TestHook_ReportSong() -> song, heard entry, heard offset, milliseconds
//                    logs "Sound report: song S entry E offset O at T ms".
void RegisterSoundTestHooks(lua_State* L);

}  // namespace vortan
