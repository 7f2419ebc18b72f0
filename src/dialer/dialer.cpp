// Placeholder: the dialer lands later.
