-- Shared by the stages of the Ardour host test. Each stage is its own ardour7-lua process: it
-- reads its settings from the environment, appends "key value" lines to the results file and
-- ends with finish(), which closes the session (the engine stops, the plug-ins are destroyed)
-- and leaves through os.exit.

tw = {}

tw.session_dir = os.getenv("TW_SESSION_DIR")
-- Ardour names the session folder's interchange subfolder after the folder: the session takes its name.
tw.session_name = tw.session_dir:match("([^/]+)/*$")
tw.format = os.getenv("TW_FORMAT") -- "vst3" or "lv2"
tw.frames = tonumber(os.getenv("TW_FRAMES") or "0")
tw.rate = 48000

local results = assert(io.open(assert(os.getenv("TW_RESULTS")), "a"))

function tw.say(...)
    local line = table.concat({...}, " ")
    results:write(line, "\n")
    results:flush()
    print(line)
    io.stdout:flush()
end

tw.ok = true

function tw.fail(...)
    tw.ok = false
    tw.say("FAIL", ...)
end

function tw.finish()
    tw.say("stage", tw.ok and "ok" or "failed")
    results:close()
    if tw.session_open then
        close_session()
    end
    io.stdout:flush()
    os.exit(tw.ok and 0 or 1, true)
end

-- The tracks of the session and the plug-in each carries, per format.
tw.tracks = { { name = "stereo", inputs = 2 }, { name = "mono", inputs = 1 } }

function tw.plugin_id(track)
    if tw.format == "vst3" then
        return "Tidewell", ARDOUR.PluginType.VST3
    elseif track.inputs == 2 then
        return "https://quenmark.example/tidewell/lv2", ARDOUR.PluginType.LV2
    else
        return "https://quenmark.example/tidewell/lv2/mono", ARDOUR.PluginType.LV2
    end
end

function tw.route(track)
    local route = Session:route_by_name(track.name)
    assert(not route:isnil(), "no track " .. track.name)
    return route
end

function tw.insert(track)
    local proc = tw.route(track):nth_plugin(0)
    assert(not proc:isnil(), "no plug-in on " .. track.name)
    return proc, proc:to_insert():plugin(0)
end

-- The plug-in's settable controls by name, as indices for LuaAPI's processor parameters, and
-- their parameter numbers (which name their automation).
function tw.controls(plugin)
    local map = {}
    local numbers = {}
    local n = 0
    for i = 0, plugin:parameter_count() - 1 do
        if plugin:parameter_is_input(i) and plugin:parameter_is_control(i) then
            local _, desc = plugin:get_parameter_descriptor(i, ARDOUR.ParameterDescriptor())
            map[desc[2].label] = n
            numbers[desc[2].label] = i
            n = n + 1
        end
    end
    return map, numbers
end

tw.parameters = { "Mix", "Master Volume", "Reverb Volume", "Reverb Depth", "Reverb Pitch",
    "Stereo Switch", "Stereo Width", "Reverb Time" }

-- Settings away from every default, the same the driver gives tidewell-render.
tw.settings = { ["Mix"] = 60, ["Master Volume"] = 95, ["Reverb Volume"] = 120,
    ["Reverb Depth"] = 70, ["Reverb Pitch"] = 1, ["Stereo Switch"] = 1, ["Stereo Width"] = 40,
    ["Reverb Time"] = 2 }

function tw.get(proc, controls, name)
    local value = ARDOUR.LuaAPI.get_processor_param(proc, controls[name])
    return value
end

function tw.set(proc, controls, name, value)
    assert(controls[name], "no parameter " .. name)
    ARDOUR.LuaAPI.set_processor_param(proc, controls[name], value)
end

-- Values read back through the host: the VST3 path carries them normalized in single precision.
function tw.same_value(a, b)
    return math.abs(a - b) <= 1e-3
end

-- The factory presets as presets.ttl gives them: label -> { parameter name -> value }.
function tw.factory_presets(ttl_path)
    local text = assert(io.open(ttl_path)):read("a")
    local presets = {}
    local order = {}
    for block in (text .. "\n\n"):gmatch("(.-)\n\n") do
        local label = block:match('rdfs:label "([^"]+)"')
        if label then
            local values = {}
            for symbol, value in block:gmatch('lv2:symbol "([%w_]+)"%s*;%s*pset:value ([%-%d%.eE]+)') do
                values[symbol] = tonumber(value)
            end
            local by_name = {}
            for _, name in ipairs(tw.parameters) do
                by_name[name] = values[name:lower():gsub(" ", "_")]
            end
            presets[label] = by_name
            order[#order + 1] = label
        end
    end
    return presets, order
end

function tw.load_session()
    local s = load_session(tw.session_dir, tw.session_name)
    assert(s, "cannot load the session in " .. tw.session_dir)
    tw.session_open = true
end

-- A name as one word of a results line.
function tw.word(name)
    return (name:gsub(" ", "_"))
end
