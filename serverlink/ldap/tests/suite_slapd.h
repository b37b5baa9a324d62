// One slapd shared by every test of a suite: the fixture's SetUpTestSuite starts it with its
// entries, and each test stops at once with the reason when it could not be started.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "slapd_server.h"

namespace ldaptest {

template <class Base> class SuiteSlapd : public Base {
protected:
    static void startSuiteSlapd(const std::string& ldif) {
        server_ = new SlapdServer();
        std::string error;
        if (!server_->start(ldif, &error))
            startError_ = new std::string(error);
    }
    static void TearDownTestSuite() {
        delete server_;
        server_ = nullptr;
        delete startError_;
        startError_ = nullptr;
    }
    void SetUp() override {
        ASSERT_EQ(startError_, nullptr) << *startError_;
        Base::SetUp();
    }

    static inline SlapdServer* server_ = nullptr;
    static inline std::string* startError_ = nullptr;
};

} // namespace ldaptest
