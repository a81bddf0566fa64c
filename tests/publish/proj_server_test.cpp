// Placeholder until the project settings tests are written.
