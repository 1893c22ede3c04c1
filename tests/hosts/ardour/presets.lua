-- Loads the session and, on each track's plug-in, lists the presets the host offers and loads
-- each factory preset through one route (TW_ROUTE): "programs" (the VST3 program list),
-- "files" (the .vstpreset files found in the VST3 preset folder) or "lv2" (the bundle's
-- presets). After each load the values the host reads back must be the preset's. With
-- TW_LISTED_ONCE=1 each factory preset must be listed exactly once. "loading" is written before
-- each load, so that a load that never returns is named when the driver's timeout ends the stage.
dofile(os.getenv("TW_LUA_DIR") .. "/common.lua")

local route = assert(os.getenv("TW_ROUTE"))
local expected, order = tw.factory_presets(assert(os.getenv("TW_PRESETS_TTL")))
tw.load_session()

-- The presets the host lists for the plug-in: label -> { uri, ... }.
local function listed(plugin)
    local found = {}
    local function add(record)
        found[record.label] = found[record.label] or {}
        table.insert(found[record.label], record.uri)
    end
    if tw.format == "vst3" then
        -- The program list is read from the instance; the files come with the plug-in's record.
        for i = 0, 127 do
            local record = plugin:preset_by_uri(string.format("VST3-P:%s:%04d", plugin:unique_id(), i))
            if not record or not record.valid then
                break
            end
            add(record)
        end
    end
    for record in plugin:get_info():get_presets(false):iter() do
        add(record)
    end
    return found
end

for _, track in ipairs(tw.tracks) do
    local proc, plugin = tw.insert(track)
    local controls = tw.controls(plugin)
    local found = listed(plugin)
    for _, label in ipairs(order) do
        local uris = found[label] or {}
        tw.say("listed", track.name, tw.word(label), #uris, table.concat(uris, ","))
        if os.getenv("TW_LISTED_ONCE") == "1" and #uris ~= 1 then
            tw.fail(label, "is listed", #uris, "times on", track.name)
        end
    end
    local loads = 0
    for _, label in ipairs(order) do
        local uri
        for _, candidate in ipairs(found[label] or {}) do
            local kind = candidate:match("^VST3%-(%a):")
            if (route == "programs" and kind == "P") or (route == "files" and kind == "S") or
                (route == "lv2" and not kind) then
                uri = candidate
            end
        end
        if not uri then
            if route ~= "files" then
                tw.fail("no", route, "preset", label, "on", track.name)
            end
        else
            loads = loads + 1
            tw.say("loading", track.name, route, uri)
            local record = plugin:preset_by_uri(uri)
            local loaded = plugin:load_preset(record)
            sleep(0.2)
            local wrong = {}
            for _, name in ipairs(tw.parameters) do
                local value = tw.get(proc, controls, name)
                if not tw.same_value(value, expected[label][name]) then
                    wrong[#wrong + 1] = string.format("%s=%g(preset %g)", name, value,
                        expected[label][name])
                end
            end
            if not loaded then
                tw.fail("host refused", uri, "on", track.name)
            elseif #wrong > 0 then
                tw.fail("after", uri, "on", track.name, table.concat(wrong, " "))
            else
                tw.say("loaded", track.name, route, tw.word(label))
            end
        end
    end
    if loads == 0 then
        tw.fail("no preset to load through", route, "on", track.name)
    end
end
tw.finish()
