#include "core/AlternatePedal.h"

namespace vexa
{
std::string pedalText(int controller)
{
    if (controller == kPedalOff)
        return "off";
    if (controller == kPedalLearn)
        return "learn";
    return std::to_string(controller);
}

int parsePedal(const std::string& text)
{
    if (text == "off")
        return kPedalOff;
    if (text == "learn")
        return kPedalLearn;
    if (text.empty() || text.size() > 3)
        return kDefaultPedal;
    int value = 0;
    for (char c : text)
    {
        if (c < '0' || c > '9')
            return kDefaultPedal;
        value = value * 10 + (c - '0');
    }
    return value < 120 ? value : kDefaultPedal;
}
} // namespace vexa
