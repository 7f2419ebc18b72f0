// Placeholder: the serial driver lands with the dialer.
