#include "util/ValtorX.h"

TVsys* Vsys = nullptr; // constant-initialised, so it is null before any dynamic initialisation

TVsys::TVsys()
    : ownedFib_(std::make_unique<TmyFibDataBase>())
{
    myFib = ownedFib_.get();
}

namespace valtorx_detail {

namespace {
int unitCount = 0; // constant-initialised
} // namespace

UnitInit::UnitInit()
{
    if (unitCount++ == 0) {
        // Never destroyed: other units' shutdown code may use the helpers up to the very end.
        static TVsys* const holder = new TVsys();
        Vsys = holder;
    }
}

UnitInit::~UnitInit()
{
    if (--unitCount == 0)
        TmyFibDataBase::ClearUnitTexts();
}

} // namespace valtorx_detail
