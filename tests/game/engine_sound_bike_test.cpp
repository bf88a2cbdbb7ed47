// What the engine sound reads of a real bike.
#include "bike/bike_setup.h"
#include "game/engine_sound.h"
#include "tests/bike/bike_fixture.h"

#include <cmath>

using EngineSoundBike = PhysicsTest;

TEST_F(EngineSoundBike, ReadsItsModelFileByTheBikesGraphicsAndItsEngine)
{
    BikeHolder bike = BikeMake("crf450(2011)");
    ASSERT_NE(bike, nullptr);
    auto sound = std::make_unique<EngineSound>();
    // A rider's graphics lead to the model's own file; without a window
    // the bike has no graphics texture, and its class's file serves.
    EngineSoundLoad(sound.get(), bike.get(), "@crf450-red.png");
    EXPECT_EQ(sound->model.minimumRpm, 1300.0f);
    ASSERT_EQ(BikeGraphicsTextureName(bike.get()), nullptr);
    EngineSoundLoad(sound.get(), bike.get(), nullptr);
    EXPECT_EQ(sound->model.minimumRpm, 1200.0f);

    bike->engineSpeed = (float)(6000 / 9.549296585513721);
    BikeSetThrottle(bike.get(), 1);
    BikeTranslate(bike.get(), 10, 20, 30);
    dBodySetLinearVel(BikeFrameBody(bike.get()), 1, 2, 3);
    EngineSoundInputs inputs = EngineSoundInputsOf(bike.get());
    EXPECT_NEAR(inputs.rpm, 6000, 0.01f);
    EXPECT_NEAR(inputs.torque, BikeCurveLookup(bike->parameters.EngineTorqueOpen, 6000), 1e-4f);
    const dReal* frame = dBodyGetPosition(BikeFrameBody(bike.get()));
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(inputs.position[k], (float)frame[k]);
        EXPECT_EQ(inputs.velocity[k], (float)(k + 1));
    }
}
