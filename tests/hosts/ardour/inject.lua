-- Puts the test signal on the tracks of the saved session: the tool has no import, so the
-- sources and regions are written into the session file, as Ardour writes imported files.
-- The signal's channels are mono float files already in the session's audio folder; the stereo
-- track plays both, the mono track the first. Region fades are off, so the tracks play the
-- files' samples as they are.
dofile(os.getenv("TW_LUA_DIR") .. "/common.lua")

local path = tw.session_dir .. "/" .. tw.session_name .. ".ardour"
local xml = assert(io.open(path)):read("a")
local length = string.format("a%d@a0", tw.frames * (282240000 // tw.rate))
local next_id = 900000

local function new_id()
    next_id = next_id + 1
    return tostring(next_id)
end

local sources = { new_id(), new_id() }
local source_xml = ""
for channel, id in ipairs(sources) do
    source_xml = source_xml .. string.format('<Source name="input-%d.wav" type="audio" flags="" ' ..
        'id="%s" natural-position="a0" channel="0" origin="" gain="1"/>\n',
        channel - 1, id)
end

local function region(name, channels, whole_file)
    local r = string.format('<Region name="%s" muted="0" opaque="1" locked="0" ' ..
        'video-locked="0" automatic="0" whole-file="%d" import="1" external="0" ' ..
        'sync-marked="0" left-of-split="0" right-of-split="0" hidden="0" position-locked="0" ' ..
        'valid-transients="0" start="a0" length="%s" sync-position="a0" stretch="1" shift="1" ' ..
        'layering-index="0" envelope-active="0" default-fade-in="0" default-fade-out="0" ' ..
        'fade-in-active="0" fade-out-active="0" scale-amplitude="1" id="%s" type="audio"',
        name, whole_file and 1 or 0, length, new_id())
    for c = 0, channels - 1 do
        r = r .. string.format(' source-%d="%s" master-source-%d="%s"', c, sources[c + 1], c,
            sources[c + 1])
    end
    return r .. string.format(' channels="%d"/>\n', channels)
end

local function replace_once(pattern, replacement)
    local count
    xml, count = xml:gsub(pattern, function(...) return replacement(...) end, 1)
    assert(count == 1, "the session file has no " .. pattern)
end

replace_once("<Sources/>", function() return "<Sources>\n" .. source_xml .. "</Sources>" end)
replace_once("<Regions/>", function()
    return "<Regions>\n" .. region("input-stereo", 2, true) .. region("input-mono", 1, true) ..
        "</Regions>"
end)
for _, track in ipairs(tw.tracks) do
    replace_once('(<Playlist [^>]-name="' .. track.name .. '"[^>]-)/>', function(head)
        return head .. ">\n" .. region("input-" .. track.name, track.inputs, false) .. "</Playlist>"
    end)
end
replace_once('id%-counter="(%d+)"', function() return 'id-counter="' .. (next_id + 1) .. '"' end)

local out = assert(io.open(path, "w"))
out:write(xml)
out:close()
tw.say("injected", tw.frames, "frames")
tw.finish()
