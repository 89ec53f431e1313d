#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "app/CDemoDevice.h"
#include "app/CMainView.h"

namespace quorvant::test {

// One simulated device for the whole test program (the SNMP agent is process-wide), started
// before any client session.
class DemoDeviceFixture : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        if (!s_device) {
            s_device = std::make_unique<CDemoDevice>();
            std::string error;
            ASSERT_TRUE(s_device->Start(error)) << error;
        }
    }
    static SessionDeviceLink Link()
    {
        return {CDemoDevice::kAddress, s_device->Port(), s_device->Community()};
    }

    static inline std::unique_ptr<CDemoDevice> s_device;
};

}  // namespace quorvant::test
