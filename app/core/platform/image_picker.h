#pragma once

#include <QString>

#include <optional>

// Asks the user for one picture file. The path comes back exactly as the
// system gave it; the file is neither copied nor changed.
class ImagePicker
{
public:
    enum class Source {
        Camera,
        Gallery,
    };

    virtual ~ImagePicker() = default;

    // Absent when the user cancels. Throws TravikError when the source is not
    // available (a machine without a camera).
    virtual std::optional<QString> pickImage(Source source) = 0;
};
