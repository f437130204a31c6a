import { Search } from 'lucide-react';

import { TextField } from './TextField';
import './components.css';

interface Props {
  // Read out, not shown: the magnifier and the placeholder say what the box is.
  label: string;
  value: string;
  placeholder: string;
  onChange: (value: string) => void;
  testId?: string;
  // Places the box in its row (how much room it takes).
  className: string;
}

// The search box above a list; what is typed goes to the core, which filters.
export function SearchField({ label, value, placeholder, onChange, testId, className }: Props) {
  return (
    <div className={className}>
      <TextField
        label={label}
        hideLabel
        type="search"
        value={value}
        placeholder={placeholder}
        onChange={onChange}
        testId={testId}
        after={<Search size={16} className="ui-search-icon" aria-hidden="true" />}
      />
    </div>
  );
}
