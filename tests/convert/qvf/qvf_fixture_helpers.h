// Small QVF contents (what stands inside the root box) shared by the tests of
// the export targets: one per template type and one per kind of leaf.
#pragma once

#include <cstddef>

struct QvfFixture {
  const char* name;
  const char* content;
  bool mathml3;  // its MathML uses what only MathML 3 declares
};

extern const QvfFixture kTemplateFixtures[];
extern const size_t kTemplateFixtureCount;
extern const QvfFixture kLeafFixtures[];
extern const size_t kLeafFixtureCount;
