-- Creates the session: a stereo and a mono track, each with the plug-in of the format under test
-- as its first processor, and saves it. The input regions are added to the saved file after.
dofile(os.getenv("TW_LUA_DIR") .. "/common.lua")

assert(create_session(tw.session_dir, tw.session_name, tw.rate), "cannot create a session")
tw.session_open = true
for _, track in ipairs(tw.tracks) do
    local list = Session:new_audio_track(track.inputs, 2, nil, 1, track.name, -1,
        ARDOUR.TrackMode.Normal, true)
    local route = list:front()
    local id, kind = tw.plugin_id(track)
    local proc = ARDOUR.LuaAPI.new_plugin(Session, id, kind, "")
    if proc:isnil() then
        tw.fail("host found no", tw.format, "plug-in", id)
    else
        route:add_processor_by_index(proc, 0, nil, true)
        local insert = proc:to_insert()
        tw.say("inserted", track.name, insert:plugin(0):name(), insert:plugin(0):unique_id(),
            "in", insert:natural_input_streams():n_audio(),
            "out", insert:natural_output_streams():n_audio())
    end
end
Session:save_state("", false, false, false, false, false)
tw.finish()
