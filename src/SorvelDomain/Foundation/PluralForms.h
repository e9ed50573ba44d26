#pragma once

namespace sorvel {

// Installs English's plural forms for the counted texts ("1 task", "2 tasks"): a translation of the
// source language that holds only them, released from PluralForms_en.ts at build time. Once per
// process, after the application object exists; false when the catalogue could not be read.
bool installPluralForms();

} // namespace sorvel
