#pragma once

#include "TempHome.h"

#include "core/base/AddressAdmission.h"

// A test whose pages and clips are served from 127.0.0.1, which downloads and the engine's
// look-ups refuse unless told: the refusal is off for the test and on again after it.
class LocalServerTest : public TempHomeTest
{
protected:
    void SetUp() override
    {
        TempHomeTest::SetUp();
        AddressAdmission::setLocalAddressesAllowed(true);
    }
    void TearDown() override
    {
        AddressAdmission::setLocalAddressesAllowed(false);
        TempHomeTest::TearDown();
    }
};
