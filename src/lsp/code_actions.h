// Code actions: the quick fix of each hint, and the rewrites of the whole
// program that the lister does (renumbering, label form, numbered form),
// each offered only when the rewritten listing is proved to convert to the
// same program.
#pragma once

#include "lsp/features.h"

FeatureResult CodeActions(Server& server, const Json& params);
