// A physics world of the tests' own with the game's gravity, the build's
// game data in the search folders, and helpers to build bikes in it.
#pragma once

#include "bike/bike.h"
#include "bike/physics_world.h"
#include "tests/support/search_folders.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <optional>

struct PhysicsTest : ::testing::Test {
    TempDir user;
    std::optional<TestSearchFolders> search;
    void SetUp() override
    {
        search.emplace(user.path.string(), TRELMO_BINARY_DIR "/bin");
        PhysicsLibraryInit();
        PhysicsWorld = dWorldCreate();
        dWorldSetGravity(PhysicsWorld, 0, -32, 0);
        ContactGroup = dJointGroupCreate(0);
    }
    void TearDown() override
    {
        dJointGroupDestroy(ContactGroup);
        dWorldDestroy(PhysicsWorld);
        dCloseODE();
        search.reset();
    }
};

struct BikeDeleter {
    void operator()(Bike* bike) const { BikeDestroy(bike); }
};
using BikeHolder = std::unique_ptr<Bike, BikeDeleter>;

inline BikeHolder BikeMake(const char* name = "kx250f(2009)", const char* number = "7")
{
    return BikeHolder(BikeCreate(name, 0, number, nullptr, nullptr, nullptr, nullptr));
}

// A bike record with a model's parameters and no bodies, for the setters.
inline std::unique_ptr<Bike> BikeRecordMake(const char* name = "kx250f(2009)")
{
    auto bike = std::make_unique<Bike>();
    bike->parameters = *BikeInfoFind(name);
    return bike;
}
