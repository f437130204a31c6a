import { Users } from 'lucide-react';
import { useState } from 'react';

import { call, errorText } from '../../../lib/api';
import { useT } from '../../../shell/i18n';
import { Choice } from '../../../ui/Choice';
import { Card } from './Card';

type TeamMode = 'individual' | 'team';

// Just the owner, or a team: a team brings staff, attendance and salary back into the menu.
export function TeamCard({ mode }: { mode: string }) {
  const t = useT();
  const [error, setError] = useState<string | null>(null);
  const choose = (next: TeamMode) => {
    setError(null);
    call('setTeamMode', next).catch((err: unknown) => setError(errorText(err)));
  };
  return (
    <Card icon={Users} title={t('st_team_title')} sub={t('st_team_sub')} testId="biz-team">
      <Choice<TeamMode>
        label={t('st_team_title')}
        items={[
          { key: 'individual', label: t('st_team_solo') },
          { key: 'team', label: t('st_team_team') },
        ]}
        selected={mode === 'individual' ? 'individual' : 'team'}
        onSelect={choose}
        testId="team-mode"
      />
      {error && (
        <p className="field-error" role="alert">
          {error}
        </p>
      )}
    </Card>
  );
}
