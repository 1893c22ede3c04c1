-- Loads the session and bounces each track through its plug-in (the track's processing up to,
-- not including, its output: the fader at unity, no panner). Before bouncing it can apply the
-- test settings (TW_APPLY=1), bypass the plug-in the way the mixer's button does (TW_BYPASS=1)
-- or automate "Mix" from 0 to 100 % between two times (TW_RAMP="FIRST,LAST" in seconds); with
-- TW_SAVE=1 it saves the session afterwards. The values the host reads back must be the test
-- settings when they were applied now or before the session was saved (TW_EXPECT=1).
dofile(os.getenv("TW_LUA_DIR") .. "/common.lua")

local label = assert(os.getenv("TW_LABEL"))
tw.load_session()

for _, track in ipairs(tw.tracks) do
    local proc, plugin = tw.insert(track)
    local controls, numbers = tw.controls(plugin)
    if os.getenv("TW_APPLY") == "1" then
        for name, value in pairs(tw.settings) do
            tw.set(proc, controls, name, value)
        end
    end
    if os.getenv("TW_BYPASS") == "1" then
        proc:to_insert():enable(false)
        tw.say("enabled", track.name, tostring(proc:to_insert():enabled()))
    end
    local ramp = os.getenv("TW_RAMP")
    if ramp then
        local first, last = ramp:match("([%d%.]+),([%d%.]+)")
        local list, curve = ARDOUR.LuaAPI.plugin_automation(proc, controls["Mix"])
        assert(not list:isnil(), "no automation for Mix")
        curve:clear_list()
        curve:add(Temporal.timepos_t(0), 0, false, false)
        curve:add(Temporal.timepos_t(math.floor(tonumber(first) * tw.rate)), 0, false, false)
        curve:add(Temporal.timepos_t(math.floor(tonumber(last) * tw.rate)), 100, false, false)
        curve:add(Temporal.timepos_t(tw.frames), 100, false, false)
        local control = proc:to_automatable():automation_control(
            Evoral.Parameter(ARDOUR.AutomationType.PluginAutomation, 0, numbers["Mix"]), false)
        control:set_automation_state(ARDOUR.AutoState.Play)
        tw.say("automation", track.name, "Mix events", curve:size())
    end
    -- Let the engine run a few cycles, so that values set from here have reached the plug-in.
    sleep(0.5)
    local expect = os.getenv("TW_APPLY") == "1" or os.getenv("TW_EXPECT") == "1"
    for _, name in ipairs(tw.parameters) do
        local value = tw.get(proc, controls, name)
        tw.say("value", track.name, tw.word(name), value)
        if expect and not tw.same_value(value, tw.settings[name]) then
            tw.fail(track.name, name, "reads back", value, "instead of", tw.settings[name])
        end
    end
    local t = tw.route(track):to_track()
    local bounce = label .. "-" .. track.name
    local region = t:bounce_range(0, tw.frames, ARDOUR.InterThreadInfo(), t:main_outs(), false,
        bounce)
    if region:isnil() then
        tw.fail("bounce of", track.name, "made no region")
    else
        tw.say("bounced", track.name, bounce)
    end
end
if os.getenv("TW_SAVE") == "1" then
    Session:save_state("", false, false, false, false, false)
    tw.say("saved")
end
tw.finish()
