#!/usr/bin/env python3
"""Prints the speed goals as a table of ratios (ours / baseline, medians of one run).

Reads the JSON files Google Benchmark wrote (--benchmark_out) and pairs each
measured benchmark with the baseline it is judged against.
"""
import json
import re
import sys

# (work, benchmark, baseline, goal, per item): with per item, both are
# compared by time per item (the key mount against its own smaller size);
# a counter's name in its place compares that counter instead.
LINES = [
    ("2DA parse, 2,000 x 60", "BM_2DAParse", "BM_2DASpanTokenizerBaseline", 3.0, False),
    ("resource read out of BIF, 10k reads", "BM_ReadBifResourcesThroughSources", "BM_PreadSameBytes", 1.5, False),
    ("resource read out of zip, 10k reads", "BM_ReadEntriesThroughSources", "BM_PreadSameRanges", 1.5, False),
    ("talk-table look-up, 1M random strrefs", "BM_TlkLookup", "BM_TlkMemcpyBaseline", 4.0, False),
    ("animation frame into a 32-bit block", "BM_RleFrameDecode@image_bench", "BM_RleFrameBaselineMemcpy", 6.0, False),
    ("BAM RLE decode, 8-bit", "BM_RleFrameDecode@picture_rle_bench", "BM_MemcpyDecodedPixels", 6.0, False),
    ("store load and write, 1,000 sale entries", "BM_StoreLoadAndWrite", "BM_MemcpySameBytes", 10.0, False),
    ("zip mount and scan, 10k entries", "BM_MountAndScanZip", "BM_ReadZipFileWhole", 3.0, False),
    ("key mount, 10^4 entries (per entry)", "BM_KeyMount/10000", "BM_KeyMount/1000", 1.5, True),
    ("key mount, 10^5 entries (per entry)", "BM_KeyMount/100000", "BM_KeyMount/1000", 1.5, True),
    ("resource look-up by name and type", "BM_FindResource@key_sources_bench", "BM_UnorderedMapFind", 1.2, False),
    ("DrawVertex", "BM_DrawVertex", "BM_DrawVertexBaselineMemcpy", 3.0, False),
    ("start-up to first frame", "BM_StartupToFirstFrame/iterations:10/manual_time", "BM_StartupBareSdl/iterations:10/manual_time", 1.5, False),
    ("start-up resident memory", "BM_StartupToFirstFrame/iterations:10/manual_time", "BM_StartupBareSdl/iterations:10/manual_time", 1.3, "max_rss_kb"),
    ("world frame: 100 walkers, 20 effects, rain", "BM_WorldFrame", "BM_BareTilesAndCells", 2.5, False),
    # A crowd crossing itself on open ground: the frame grows with the
    # creatures and no faster (1,000 against 100 at most 12x), and the
    # frame of 1,000 stays under 33 ms.
    ("crowd frame, 25 vs 100 creatures", "BM_CrowdFrame/25", "BM_CrowdFrame/100", None, False),
    ("crowd frame, 400 vs 100 creatures", "BM_CrowdFrame/400", "BM_CrowdFrame/100", None, False),
    ("crowd frame, 1,000 vs 100 creatures", "BM_CrowdFrame/1000", "BM_CrowdFrame/100", 12.0, False),
    ("crowd frame, 1,000 creatures, vs 33 ms", "BM_CrowdFrame/1000", 33e6, 1.0, False),
    # A statistics rebuild per effect with many effects against few.
    ("statistics rebuild, 800 vs 50 modifiers (per effect)", "BM_RebuildModifiers/800", "BM_RebuildModifiers/50", None, True),
    ("statistics rebuild, 3,200 vs 50 modifiers (per effect)", "BM_RebuildModifiers/3200", "BM_RebuildModifiers/50", 2.0, True),
    ("statistics rebuild, 3,200 vs 50 no-ops (per effect)", "BM_RebuildNoOps/3200", "BM_RebuildNoOps/50", 2.0, True),
    ("polygon fill", "BM_PolygonFill/0", "BM_PolygonFillBaselineMemset", 1.5, False),
    ("door records, 10,000 read and written", "BM_DoorRecordsReadAndWritten", "BM_DoorRecordsMemcpy", 20.0, False),
    ("fog step, five frames", "BM_FogFullStep", "BM_BareRelaxation", 9.0, False),
    ("INI read, 10^4 sections", "BM_IniRead/10000", "BM_IniStdMapsBaseline/10000", 3.0, False),
    ("INI read, 10^5 sections, 10^6 keys", "BM_IniRead/100000", "BM_IniStdMapsBaseline/100000", 3.0, False),
    ("world-map route, 10^4 areas", "BM_FindPathGrowth/10000", "BM_PriorityQueueGrowth/10000", 3.0, False),
    ("world-map route, 10^5 areas", "BM_FindPathGrowth/100000", "BM_PriorityQueueGrowth/100000", 3.0, False),
    ("self-nesting effect, 10^4 ticks (per tick)", "BM_SelfNestingEffect/10000", "BM_SelfNestingEffect/1000", 1.5, True),
    ("self-nesting effect, 10^5 ticks (per tick)", "BM_SelfNestingEffect/100000", "BM_SelfNestingEffect/1000", 1.5, True),
    # The session over its transport and ENet against two bare ENet hosts:
    # reported, with no goal of their own.
    ("session packet rate, 3-byte packets (per packet)", "BM_SessionPacketRate", "BM_BareEnetPacketRate", None, True),
    ("session 3-byte round trip", "BM_SessionRoundTrip", "BM_BareEnetRoundTrip", None, False),
    # One sync round with five clients against five raw requests and
    # answers between the same processes, and against the bare session
    # round trip: reported, with no goal of their own.
    ("sync round, five clients", "BM_SyncRoundFiveClients", "BM_RawRoundFiveClients", None, False),
    ("sync round, five clients, vs one round trip", "BM_SyncRoundFiveClients", "BM_SessionRoundTrip", None, False),
    # A blocking item move against the bare session round trip and against
    # raw packets of its sizes between the same two processes.
    ("item move round trip, vs one round trip", "BM_ItemMoveRoundTrip", "BM_SessionRoundTrip", None, False),
    ("item move round trip, vs raw packets", "BM_ItemMoveRoundTrip", "BM_RawItemMoveSizes", None, False),
    # Character generation's spell catalogues against the resource look-ups
    # of their names: reported, with no goal of its own.
    ("spell catalogues, 9 x 50 wizard and 7 x 50 priest", "BM_BuildSpellCatalogues", "BM_BareSpellLookups", None, False),
    # The load screen's refresh against the listing and slot reads it is
    # made of: reported, with no goal of its own.
    ("load screen refresh, 200 save folders", "BM_RefreshGameSlots", "BM_ListingAndSlotReads", None, False),
    # The statistics rebuild with modifiers of every range against effects
    # that do nothing: reported, with no goal of its own.
    ("statistics rebuild, 300 mixed modifiers", "BM_Rebuild300MixedModifiers", "BM_Rebuild300NoOps", None, False),
    # Summoning against building the same creatures from their file:
    # reported, with no goal of its own.
    ("summoning 20 creatures from a table", "BM_Summon20", "BM_Build20FromFiles", None, False),
    # An EFF proxy's pass (its file loaded, the inner effect made and
    # applied) against the inner effect applied directly: reported, with no
    # goal of its own.
    ("EFF proxy pass, one bonus effect", "BM_ProxyPass", "BM_DirectPass", None, False),
    # Six members' mixed effects through a game minute against effects that
    # do nothing: reported, with no goal of its own.
    ("party minute, 6 x 200 mixed effects", "BM_PartyMinuteMixed", "BM_PartyMinuteNoOps", None, False),
    # The action bar's fill (records and tooltips) for a caster of 40
    # spells against the full lists its first-entry tests avoid: reported.
    ("action bar fill, caster of 40 spells", "BM_UpdateButtons", "BM_FullButtonLists", None, False),
    # The inventory's move with the six portraits tinted against the
    # game's exchanges alone: reported, with no goal of its own.
    ("inventory move backpack to weapon and back, six tints", "BM_SwapSlotBackpackToWeaponWithTints/iterations:500", "BM_GameSwapsAlone", None, False),
    # The lobby's game start to the world screen against a save and load of
    # the same game alone: reported, with no goal of its own.
    ("lobby start to the world, 2 players", "BM_LobbyStartToWorld/2/iterations:5", "BM_SaveAndLoadAlone/iterations:5", None, False),
    ("lobby start to the world, 4 players", "BM_LobbyStartToWorld/4/iterations:5", "BM_SaveAndLoadAlone/iterations:5", None, False),
    ("lobby start to the world, 6 players", "BM_LobbyStartToWorld/6/iterations:5", "BM_SaveAndLoadAlone/iterations:5", None, False),
    # A movie played into RGBA texture buffers against the bare VP8 decode
    # of the same packets: reported, with no goal of its own.
    ("movie into RGBA buffers, 60 frames of 320 x 240", "BM_MovieDecodeToRgba", "BM_BareVpxDecode", None, False),
]

SCALE = {"ns": 1.0, "us": 1e3, "ms": 1e6, "s": 1e9}
MIN_TIME = re.compile(r"/min_time:[0-9.]+s?")


def load(paths):
    runs = {}
    for path in paths:
        try:
            with open(path) as f:
                doc = json.load(f)
        except (OSError, ValueError):
            continue
        exe = doc.get("context", {}).get("executable", "").rsplit("/", 1)[-1]
        for b in doc.get("benchmarks", []):
            if b.get("run_type") == "aggregate" and b.get("aggregate_name") != "median":
                continue
            # A run's name carries its minimum time when the benchmark sets
            # one; the table names a run without it.
            name = MIN_TIME.sub("", b.get("run_name", b["name"]))
            ns = b["real_time"] * SCALE.get(b.get("time_unit", "ns"), 1.0)
            per_item = 1e9 / b["items_per_second"] if b.get("items_per_second") else None
            counters = {k: v for k, v in b.items() if isinstance(v, (int, float))}
            runs[name] = runs[f"{name}@{exe}"] = (ns, per_item, counters)
    return runs


def main():
    runs = load(sys.argv[1:])
    rows = [("work", "ours", "baseline", "ratio", "goal", "")]
    for work, ours, base, goal, per_item in LINES:
        goal_text = f"<= {goal:g}x" if goal is not None else "-"
        # A number in the baseline's place is a fixed bound in nanoseconds.
        fixed = isinstance(base, (int, float))
        if ours not in runs or (not fixed and base not in runs):
            rows.append((work, "-", "-", "-", goal_text, "not measured"))
            continue
        if fixed:
            a, b = runs[ours][0], base
        elif isinstance(per_item, str):
            a = runs[ours][2].get(per_item)
            b = runs[base][2].get(per_item)
        else:
            a = runs[ours][1 if per_item else 0]
            b = runs[base][1 if per_item else 0]
        if not a or not b:
            rows.append((work, "-", "-", "-", goal_text, "no figure"))
            continue
        ratio = a / b
        unit = per_item if isinstance(per_item, str) else "ns/item" if per_item else "ns"
        verdict = "reported" if goal is None else "met" if ratio <= goal else "open"
        rows.append((work, f"{a:,.0f} {unit}", f"{b:,.0f} {unit}", f"{ratio:.2f}x", goal_text, verdict))
    widths = [max(len(r[i]) for r in rows) for i in range(len(rows[0]))]
    for k, r in enumerate(rows):
        print(" | ".join(c.ljust(widths[i]) for i, c in enumerate(r)).rstrip())
        if k == 0:
            print("-+-".join("-" * w for w in widths))


if __name__ == "__main__":
    main()
