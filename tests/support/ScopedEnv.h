#pragma once

#include <cstdlib>
#include <optional>
#include <string>

namespace qtest
{
/** Sets an environment variable for one scope and puts the earlier value (or its absence) back. */
class ScopedEnv
{
public:
    ScopedEnv(const char* variable, const std::string& value) : name(variable)
    {
        if (const char* old = std::getenv(variable))
            previous = old;
        setenv(variable, value.c_str(), 1);
    }
    ~ScopedEnv()
    {
        if (previous)
            setenv(name.c_str(), previous->c_str(), 1);
        else
            unsetenv(name.c_str());
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string name;
    std::optional<std::string> previous;
};
} // namespace qtest
