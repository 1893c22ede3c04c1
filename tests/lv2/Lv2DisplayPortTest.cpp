// The built bundle's display port hosted through lilv: after a run it holds at most one
// atom:Object with the tuning's values, sent when they changed and at most every 40 ms of audio,
// and never more than the host's buffer holds.
#include "product/TuningValues.h"
#include "tests/lv2/Lv2TestHost.h"

#include <gtest/gtest.h>
#include <lv2/atom/util.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <set>
#include <vector>

namespace tidewell {

namespace {

constexpr double kRate = 48000.0;
constexpr int kBlock = 512;
constexpr int64_t kIntervalFrames = 1920; // 40 ms
// E major (E3, G sharp 3, B3).
const std::set<int> kChordClasses = {4, 8, 11};
constexpr double kChordHz[] = {164.81, 207.65, 246.94};

struct DisplayEvent {
    int64_t frame; // from the first run on
    std::vector<double> values;
};

// The profile is mean-removed: the chord's classes stand above 0 and the loudest is one of them
// (a class a fifth below a chord tone may stand above 0 too).
void ExpectHearsTheChord(const double (&profile)[12]) {
    for (int pitchClass : kChordClasses) {
        EXPECT_GT(profile[pitchClass], 0.0) << "class " << pitchClass;
    }
    const int loudest = static_cast<int>(std::max_element(profile, profile + 12) - profile);
    EXPECT_EQ(kChordClasses.count(loudest), 1u) << "loudest class " << loudest;
}

class Lv2DisplayPort : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(world.Plugin(), nullptr);
        ASSERT_GE(port, 0) << "no port named Tuning";
        ASSERT_NE(instance.Instance(), nullptr);
    }

    // Runs the chord (or silence) for seconds, in blocks; the events the port held after them.
    std::vector<DisplayEvent> Play(double seconds, bool chord) {
        std::vector<DisplayEvent> events;
        for (int64_t end = played + std::llround(seconds * kRate); played < end; played += kBlock) {
            for (int c = 0; c < 2; ++c) {
                float* in = instance.Audio(c);
                for (int i = 0; i < kBlock; ++i) {
                    const double t = static_cast<double>(played + i) / kRate;
                    double s = 0.0;
                    for (double hz : kChordHz) {
                        s += chord ? 0.15 * std::sin(2.0 * M_PI * hz * t) : 0.0;
                    }
                    in[i] = static_cast<float>(s);
                }
            }
            instance.Run(kBlock);
            const std::vector<DisplayEvent> run = Events(played);
            EXPECT_LE(run.size(), 1u) << "at frame " << played;
            events.insert(events.end(), run.begin(), run.end());
        }
        return events;
    }

    // The port's events, each checked to be an object of the tuning's type with its one vector
    // of doubles; the sequence checked to fit the capacity.
    std::vector<DisplayEvent> Events(int64_t runStart) {
        const LV2_Atom_Sequence& sequence = instance.AtomOutput(port);
        EXPECT_EQ(sequence.atom.type, world.Urid(LV2_ATOM__Sequence));
        EXPECT_LE(sizeof(LV2_Atom) + sequence.atom.size, instance.AtomCapacity(port));
        std::vector<DisplayEvent> events;
        LV2_ATOM_SEQUENCE_FOREACH(&sequence, event) {
            const auto* object = reinterpret_cast<const LV2_Atom_Object*>(&event->body);
            EXPECT_EQ(object->atom.type, world.Urid(LV2_ATOM__Object));
            EXPECT_EQ(object->body.otype, world.Urid(TIDEWELL_TEST_LV2_URI "#Tuning"));
            const LV2_Atom* values = nullptr;
            lv2_atom_object_get(object, world.Urid(TIDEWELL_TEST_LV2_URI "#tuningValues"), &values,
                                0);
            if (values == nullptr || values->type != world.Urid(LV2_ATOM__Vector)) {
                ADD_FAILURE() << "no vector of values under the key";
                continue;
            }
            const auto* vector = reinterpret_cast<const LV2_Atom_Vector*>(values);
            EXPECT_EQ(vector->body.child_type, world.Urid(LV2_ATOM__Double));
            EXPECT_EQ(vector->body.child_size, sizeof(double));
            const auto* first = reinterpret_cast<const double*>(vector + 1);
            const size_t count = (values->size - sizeof(LV2_Atom_Vector_Body)) / sizeof(double);
            events.push_back({runStart + event->time.frames, {first, first + count}});
        }
        return events;
    }

    static TuningSnapshot Decoded(const DisplayEvent& event) {
        TuningSnapshot snapshot;
        EXPECT_TRUE(
            DecodeTuning(event.values.data(), static_cast<int>(event.values.size()), snapshot));
        return snapshot;
    }

    Lv2TestWorld world{TIDEWELL_TEST_LV2_BUNDLE, TIDEWELL_TEST_LV2_URI};
    int port = world.PortNamed("Tuning");
    Lv2TestInstance instance{world, kRate, kBlock};
    int64_t played = 0;
};

TEST_F(Lv2DisplayPort, AChordArrivesAsObjectsWhoseProfileHoldsItsClassesAtMostEvery40Ms) {
    const std::vector<DisplayEvent> events = Play(1.5, true);
    ASSERT_GE(events.size(), 2u);
    for (size_t i = 1; i < events.size(); ++i) {
        EXPECT_GE(events[i].frame - events[i - 1].frame, kIntervalFrames) << "event " << i;
    }
    const TuningSnapshot last = Decoded(events.back());
    EXPECT_FALSE(last.atRest);
    EXPECT_EQ(last.channelsRunning, 2);
    for (const ChannelTuning& channel : last.channels) {
        EXPECT_GT(channel.analyses, 0);
        ExpectHearsTheChord(channel.profile);
    }
}

TEST_F(Lv2DisplayPort, NothingIsSentWhileNothingChanges) {
    // A fresh instance sends its state once, then stays quiet over silence.
    EXPECT_EQ(Play(1.0, false).size(), 1u);

    Play(0.5, true);
    // The long silence ends at rest, and the change to rest is sent.
    const std::vector<DisplayEvent> dying = Play(9.0, false);
    ASSERT_FALSE(dying.empty());
    EXPECT_TRUE(Decoded(dying.back()).atRest);
    EXPECT_TRUE(Play(2.0, false).empty()) << "sent at rest, though the frames alone changed";
}

TEST_F(Lv2DisplayPort, AnEventThatDoesNotFitLeavesAnEmptySequenceAndWaits) {
    // The minimum size the bundle declares, which the test host offers unless told otherwise.
    const uint32_t fits = instance.AtomCapacity(port);
    const struct {
        const char* what;
        uint32_t capacity;
        bool sends;
    } cases[] = {
        {"the minimum size", fits, true},
        {"a byte less", fits - 1, false},
        {"an empty sequence", sizeof(LV2_Atom_Sequence), false},
    };
    for (const auto& c : cases) {
        Lv2TestInstance fresh(world, kRate, kBlock);
        fresh.SetAtomCapacity(port, c.capacity);
        fresh.Run(kBlock);
        const LV2_Atom_Sequence& sequence = fresh.AtomOutput(port);
        EXPECT_EQ(sequence.atom.type, world.Urid(LV2_ATOM__Sequence)) << c.what;
        EXPECT_LE(sizeof(LV2_Atom) + sequence.atom.size, c.capacity) << c.what;
        EXPECT_EQ(sequence.atom.size > sizeof(LV2_Atom_Sequence_Body), c.sends) << c.what;
        // What did not fit goes out as soon as it does.
        fresh.SetAtomCapacity(port, fits);
        fresh.Run(kBlock);
        EXPECT_EQ(fresh.AtomOutput(port).atom.size > sizeof(LV2_Atom_Sequence_Body), !c.sends)
            << c.what;
    }
}

TEST_F(Lv2DisplayPort, WithoutAUridMapOrRoomForASequenceThePortHoldsTheNullAtom) {
    const struct {
        const char* what;
        bool mapUris;
        uint32_t capacity;
    } cases[] = {
        {"no URID map", false, instance.AtomCapacity(port)},
        {"less than a sequence header", true, sizeof(LV2_Atom_Sequence) - 1},
    };
    for (const auto& c : cases) {
        Lv2TestInstance fresh(world, kRate, kBlock, c.mapUris);
        ASSERT_NE(fresh.Instance(), nullptr) << c.what;
        fresh.SetAtomCapacity(port, c.capacity);
        fresh.Run(kBlock);
        EXPECT_EQ(fresh.AtomOutput(port).atom.type, 0u) << c.what;
        EXPECT_EQ(fresh.AtomOutput(port).atom.size, 0u) << c.what;
    }
}

} // namespace

} // namespace tidewell
