// Resources of Windows programs (PE32 and PE32+), written without the system's resource
// functions so that qlmpack writes the same bytes on Windows and on Linux.
#pragma once
#include <string>
#include <utility>
#include <vector>

#include "resourceid.h"

bool IsPortableExecutable(const std::string& image);

// Adds the resources to the program `image` (the whole file), replacing those of equal type,
// name and language (all languages are neutral). A manifest among them replaces every
// manifest the program had. The program's signature, if any, is dropped: the changed program
// needs a new one. The resource section is rewritten in place when it is the program's last
// section, otherwise a new one follows the last; the header checksum is updated when the
// program had one. False with a one-line message when the image cannot take the resources.
bool AddResources(std::string& image, std::vector<PackResource> resources, std::string& error);

// The type and name of every resource that the program `image` has; false when it is no
// program or its resource section is damaged.
bool ListResources(const std::string& image,
                   std::vector<std::pair<ResourceId, ResourceId>>& resources);
