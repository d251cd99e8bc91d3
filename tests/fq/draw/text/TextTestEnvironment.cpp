// The font objects' code-page answers come from MLang, a COM object: the test thread joins an apartment.
#include <gtest/gtest.h>

#include <objbase.h>

namespace {

class ComApartment : public ::testing::Environment {
public:
    void SetUp() override { CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED); }
    void TearDown() override { CoUninitialize(); }
};

::testing::Environment *const g_apartment = ::testing::AddGlobalTestEnvironment(new ComApartment);

} // namespace
