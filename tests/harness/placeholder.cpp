// Placeholder until the harness's first source lands.
